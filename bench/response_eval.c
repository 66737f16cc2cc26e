/* The yardstick of the response's speed: a plain C program that only
 * evaluates the double-chamber reflex circuit (doc/acoustics.md) for a batch
 * of designs with a driver each, as `dualreflex --batch FILE --response`
 * does, and writes nothing but a checksum. It reads the batch's CSV (name,
 * units, VB, F1, D, fs, qts, qes, vas, re, le, sd, xmax; metric: L, Hz, cm,
 * L, ohm, mH, cm2, mm), makes each box as the program's design does (V1 =
 * VB / 1.5, V2 = VB / 3, A = 3.1416 D^2 / 4, FV = F1 / 1.126, LVD = A 29290
 * / (FV^2 V1) - D), and solves the circuit at the default grid (10 to 500
 * Hz, 24 a octave) three times a frequency (the point and its neighbours for
 * the group delay), with the C library's log10, atan2 and complex division.
 * Build: cc -O2 -o response_eval bench/response_eval.c -lm
 * Run:   response_eval drivers.csv */
#include <complex.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const double kTwoPi = 6.28318530717958647692528676655900577;
static const double kVentConstant = 29290; /* litres and centimetres */

struct circuit {
  double Re, Le, Bl, Sd, Mms, Cms, Rms, C1, C2, G1, G2, M, Rp, A, D, rho, c, Xmax;
};

struct state {
  double complex u, U1, U2, U3, p, Z;
};

static struct state solve(const struct circuit* e, double f, double V) {
  struct state s;
  const double w = kTwoPi * f;
  const double complex jw = I * w;
  const double complex Ze = e->Re + jw * e->Le;
  const double complex Zm = e->Rms + jw * e->Mms + 1 / (jw * e->Cms);
  const double complex Yp = 1 / (e->Rp + jw * e->M);
  const double complex Y1 = e->G1 + jw * e->C1;
  const double complex Y2 = e->G2 + jw * e->C2;
  const double complex D2 = Y2 + 2 * Yp;
  const double complex det = (Y1 + 2 * Yp) * D2 - Yp * Yp;
  const double complex N = Zm * det + e->Sd * e->Sd * D2;
  s.Z = Ze + e->Bl * e->Bl * det / N;
  const double complex i = V / s.Z;
  const double complex force = e->Bl * i / N;
  s.u = det * force;
  const double complex p1 = -e->Sd * D2 * force;
  const double complex p2 = -e->Sd * Yp * force;
  s.U1 = Yp * p1;
  s.U2 = Yp * (p1 - p2);
  s.U3 = Yp * p2;
  s.p = jw * e->rho * (e->Sd * s.u + s.U1 + s.U3) / kTwoPi;
  return s;
}

static double degrees(double complex z) { return atan2(cimag(z), creal(z)) * 360 / kTwoPi; }

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: response_eval DRIVERS.csv\n");
    return 2;
  }
  FILE* in = fopen(argv[1], "r");
  if (in == NULL) {
    perror(argv[1]);
    return 1;
  }
  double grid[200];
  int points = 0;
  for (int k = 0; points < 200; ++k) {
    const double f = 10 * exp2((double)k / 24);
    if (f > 500 * (1 + 1e-9)) break;
    grid[points++] = f;
  }
  /* The air whose speed of sound the vent constant stands for. */
  const double c = sqrt(kVentConstant * kTwoPi * kTwoPi * 1000) / 100;
  const double ratio = c / 331.3, T = 273.15 * (ratio * ratio - 1);
  const double rho = 101325 / (287.05 * (273.15 + T));
  const double V = 2.83, Ql = 10, Qp = 100;
  char line[512];
  double checksum = 0;
  long designs = 0, rows = 0;
  if (fgets(line, sizeof line, in) == NULL) return 1; /* the header */
  while (fgets(line, sizeof line, in) != NULL) {
    double x[11];
    char* field = strchr(line, ',');                                         /* after the name */
    if (field == NULL || (field = strchr(field + 1, ',')) == NULL) continue; /* after the units */
    int n = 0;
    for (; n < 11 && field != NULL; ++n) {
      x[n] = strtod(field + 1, &field);
      if (*field != ',') field = NULL;
    }
    if (n != 11) continue;
    const double VB = x[0], F1 = x[1], D = x[2], Fs = x[3], Qts = x[4], Qes = x[5];
    const double Vas = x[6] * 1e-3, Re = x[7], Le = x[8] * 1e-3, Sd = x[9] * 1e-4,
                 Xmax = x[10] * 1e-3;
    const double Qms = 1 / (1 / Qts - 1 / Qes);
    const double A = 3.1416 * D * D / 4, FV = F1 / 1.126, V1 = VB / 1.5, V2 = VB / 3;
    const double LVD = A * kVentConstant / (FV * FV * V1) - D;
    if (!(LVD > 0)) continue;
    struct circuit e;
    const double rc2 = rho * c * c, ws = kTwoPi * Fs, wr = kTwoPi * F1;
    e.Re = Re;
    e.Le = Le;
    e.Sd = Sd;
    e.Cms = Vas / (rc2 * Sd * Sd);
    e.Mms = 1 / (ws * ws * e.Cms);
    e.Rms = ws * e.Mms / Qms;
    e.Bl = sqrt(ws * e.Mms * Re / Qes);
    e.C1 = V1 * 1e-3 / rc2;
    e.C2 = V2 * 1e-3 / rc2;
    e.G1 = wr * e.C1 / Ql;
    e.G2 = wr * e.C2 / Ql;
    e.A = A * 1e-4;
    e.D = D * 1e-2;
    e.M = rho * (LVD * 1e-2 + e.D) / e.A;
    e.Rp = wr * e.M / Qp;
    e.rho = rho;
    e.c = c;
    e.Xmax = Xmax;
    double peakX = 0, peakVP = 0;
    for (int k = 0; k < points; ++k) {
      const double f = grid[k], w = kTwoPi * f;
      const struct state s = solve(&e, f, V);
      const double above = f * (1 + 1e-4), below = f * (1 - 1e-4);
      const double complex turn = solve(&e, above, V).p * conj(solve(&e, below, V).p);
      const double p2 = creal(s.p) * creal(s.p) + cimag(s.p) * cimag(s.p);
      const double SPL = 10 * log10(p2 / (20e-6 * 20e-6));
      const double GD = -atan2(cimag(turn), creal(turn)) / (kTwoPi * (above - below)) * 1000;
      const double X = sqrt(2) * cabs(s.u) / w * 1000;
      const double VP1 = sqrt(2) * cabs(s.U1) / e.A, VP2 = sqrt(2) * cabs(s.U2) / e.A;
      const double VP3 = sqrt(2) * cabs(s.U3) / e.A;
      checksum += f + SPL + degrees(s.p) + GD + X + VP1 + VP2 + VP3 + cabs(s.Z) + degrees(s.Z);
      if (X > peakX) peakX = X;
      if (VP1 > peakVP) peakVP = VP1;
      if (VP2 > peakVP) peakVP = VP2;
      if (VP3 > peakVP) peakVP = VP3;
      ++rows;
    }
    checksum += peakX + peakVP;
    ++designs;
  }
  fclose(in);
  printf("%ld designs, %ld rows, checksum %.6g\n", designs, rows, checksum);
  return 0;
}
