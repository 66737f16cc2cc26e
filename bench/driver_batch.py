#!/usr/bin/env python3
"""The batch of designs with a driver each that the response benchmarks time:
bench/driver_batch.py [COUNT] > drivers.csv (10,000 by default). Every box's
ports can be cut (LVD = 29290 A / (FV^2 V1) - D > 0); the same rows on every
run (seed 2)."""
import random
import sys

random.seed(2)
print("name,units,VB,F1,D,fs,qts,qes,vas,re,le,sd,xmax")
for i in range(int(sys.argv[1]) if len(sys.argv) > 1 else 10000):
    while True:
        VB, F1, D = random.uniform(20, 200), random.uniform(25, 60), random.uniform(4, 12)
        if 29290 * 3.1416 * D * D / 4 / ((F1 / 1.126) ** 2 * VB / 1.5) - D > 1:
            break
    qes = random.uniform(0.3, 0.8)
    print("BOX %d,metric,%.2f,%.2f,%.2f,%.1f,%.3f,%.3f,%.1f,%.1f,%.2f,%.0f,%.1f"
          % (i, VB, F1, D, random.uniform(20, 60), qes * 0.9, qes, random.uniform(20, 200),
             random.uniform(3, 8), random.uniform(0, 2), random.uniform(100, 500), random.uniform(3, 12)))
