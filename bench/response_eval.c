/* The yardstick of the response's speed: a plain C program that only
 * evaluates the double-chamber reflex circuit (doc/acoustics.md) for a batch
 * of designs with a driver each, as `dualreflex --batch FILE --response`
 * does, and writes nothing but a checksum. It reads the batch's CSV (name,
 * units, VB, F1, D, fs, qts, qes, vas, re, le, sd, xmax; metric: L, Hz, cm,
 * L, ohm, mH, cm2, mm), makes each box as the program's design does (V1 =
 * VB / 1.5, V2 = VB / 3, A = 3.1416 D^2 / 4, FV = F1 / 1.126, LVD = A 29290
 * / (FV^2 V1) - D, each port's air moving with its real ends, 0.732 D and
 * 0.85 D through the partition, the losses referred to F1) and evaluates
 * what the program's answer for the design is made of:
 *
 * - the rows: the circuit solved at the default grid (10 to 500 Hz, 24 an
 *   octave) three times a frequency (the point and its neighbours for the
 *   group delay), and at each the highest drive that the cone's Xmax and the
 *   ports' 5 % of c allow and the level it gives (from the row's own state);
 * - the figures (src/acoustics/figures.cpp): the circuit scanned at 32
 *   points an octave over 10 to 500 Hz, the level's corners (-3 and -6 dB
 *   from above, the lowest rise to -6 dB) by bisection, the level's maxima
 *   and minima, the cone's, each port's and the coil's peaks by golden
 *   section, both in log2 f to 1e-6 octave, each bracket refined once; the
 *   drives at which the limits are reached, the box's lossless tunings.
 *
 * The same frequencies and the same algorithm, with the C library's log10,
 * log2, exp2, atan2 and complex division in place of the program's portable
 * ones. With --rows-only, the rows alone and no limits: what the program's
 * answer was before it had the figures. With --show, each design's figures
 * as a line (L0 F3 F6 F6_LOW DIP DIP_F PEAK PEAK_F RIPPLE XPEAK XPEAK_F
 * VPPEAK VPPEAK_PORT VPPEAK_F VMAX_X VMAX_VP DMIN_VP F1_BUILT F2_BUILT; -1
 * for a figure the box has none of, but VPPEAK, its port and its F 0 without
 * ports; DMIN_VP in metres), to hold them against the program's.
 * Build: cc -O2 -o response_eval bench/response_eval.c -lm
 * Run:   response_eval [--rows-only | --show] drivers.csv */
#include <complex.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const double kTwoPi = 6.28318530717958647692528676655900577;
static const double kVentConstant = 29290; /* litres and centimetres */
static const double kSqrt2 = 1.41421356237309504880168872420969808;
static const double kGoldenShare = 0.618033988749894848204586834365638118;
static const double kRefineOctaves = 1e-6;
static const double kPortSpeedLimit = 0.05;
static const double kReferencePressure = 20e-6;
static const double kEnds[3] = {0.732, 0.85, 0.732};

struct circuit {
  double Re, Le, Bl, Sd, Mms, Cms, Rms, C1, C2, G1, G2, M[3], Rp[3], A, D, rho, c, Xmax;
};

struct state {
  double f, w;
  double complex i, u, U1, U2, U3, p, Z;
};

static struct state solve(const struct circuit* e, double f, double V) {
  struct state s;
  s.f = f;
  s.w = kTwoPi * f;
  const double complex jw = I * s.w;
  const double complex Ze = e->Re + jw * e->Le;
  const double complex Zm = e->Rms + jw * e->Mms + 1 / (jw * e->Cms);
  double complex Yp[3];
  for (int n = 0; n < 3; ++n) Yp[n] = 1 / (e->Rp[n] + jw * e->M[n]);
  const double complex Y1 = e->G1 + jw * e->C1;
  const double complex D2 = e->G2 + jw * e->C2 + Yp[1] + Yp[2];
  const double complex det = (Y1 + Yp[0] + Yp[1]) * D2 - Yp[1] * Yp[1];
  const double complex N = Zm * det + e->Sd * e->Sd * D2;
  s.Z = Ze + e->Bl * e->Bl * det / N;
  s.i = V / s.Z;
  const double complex force = e->Bl * s.i / N;
  s.u = det * force;
  const double complex p1 = -e->Sd * D2 * force;
  const double complex p2 = -e->Sd * Yp[1] * force;
  s.U1 = Yp[0] * p1;
  s.U2 = Yp[1] * (p1 - p2);
  s.U3 = Yp[2] * p2;
  s.p = jw * e->rho * (e->Sd * s.u + s.U1 + s.U3) / kTwoPi;
  return s;
}

static double degrees(double complex z) { return atan2(cimag(z), creal(z)) * 360 / kTwoPi; }
static double squared(double complex z) { return creal(z) * creal(z) + cimag(z) * cimag(z); }
static double levelOf(double pSquared) {
  return 10 * log10(pSquared / (kReferencePressure * kReferencePressure));
}

/* What a refinement looks at in the state. */
enum quantity { LEVEL, DEPTH, EXCURSION, SPEED1, SPEED2, SPEED3, HEAT };

struct problem {
  const struct circuit* e;
  double V, L0;
};

static double valueOf(const struct problem* q, const struct state* s, enum quantity what) {
  switch (what) {
    case LEVEL: return levelOf(squared(s->p)) - q->L0;
    case DEPTH: return -(levelOf(squared(s->p)) - q->L0);
    case EXCURSION: return kSqrt2 * cabs(s->u) / s->w * 1000;
    case SPEED1: return kSqrt2 * cabs(s->U1) / q->e->A;
    case SPEED2: return kSqrt2 * cabs(s->U2) / q->e->A;
    case SPEED3: return kSqrt2 * cabs(s->U3) / q->e->A;
    case HEAT: return squared(s->i) * q->e->Re;
  }
  return 0;
}

static double at(const struct problem* q, double octaves, enum quantity what) {
  const struct state s = solve(q->e, exp2(octaves), q->V);
  return valueOf(q, &s, what);
}

struct point {
  double f, value;
};

/* The largest value between a and b octaves, by golden section. */
static struct point goldenMax(const struct problem* q, enum quantity what, double a, double b) {
  double c = b - kGoldenShare * (b - a), d = a + kGoldenShare * (b - a);
  double fc = at(q, c, what), fd = at(q, d, what);
  while (b - a > kRefineOctaves) {
    if (fc >= fd) {
      b = d;
      d = c;
      fd = fc;
      c = b - kGoldenShare * (b - a);
      fc = at(q, c, what);
    } else {
      a = c;
      c = d;
      fc = fd;
      d = a + kGoldenShare * (b - a);
      fd = at(q, d, what);
    }
  }
  struct point p = {exp2(c), fc};
  if (!(fc >= fd)) p = (struct point){exp2(d), fd};
  return p;
}

#define MOST_SCAN 512
struct scan {
  int n;
  double f[MOST_SCAN], octaves[MOST_SCAN];
};

/* Where the level crosses target between scan points k and k + 1. */
static double bisect(const struct problem* q, const struct scan* scan, int k, double valueAtK,
                     double target) {
  double a = scan->octaves[k], b = scan->octaves[k + 1];
  const int risingAtA = valueAtK < target;
  while (b - a > kRefineOctaves) {
    const double m = a + (b - a) / 2;
    if ((at(q, m, LEVEL) < target) == risingAtA)
      a = m;
    else
      b = m;
  }
  return exp2(a + (b - a) / 2);
}

/* The refined interior maxima of one quantity's scanned values, each bracket
 * refined once. */
#define MOST_POINTS (MOST_SCAN / 2) /* a scan has fewer interior maxima */
struct maxima {
  const struct problem* q;
  const struct scan* scan;
  const double* v;
  enum quantity what;
  int done;
  int k[MOST_POINTS];
  double low[MOST_POINTS];
  struct point point[MOST_POINTS];
};

/* The maxima above `from` Hz into points; their count. */
static int maximaAbove(struct maxima* m, double from, struct point* points) {
  int count = 0;
  const double* f = m->scan->f;
  for (int k = 1; k + 1 < m->scan->n && count < MOST_POINTS; ++k) {
    if (!(m->v[k] > m->v[k - 1] && m->v[k] >= m->v[k + 1])) continue;
    if (f[k + 1] <= from) continue;
    const int cut = !(f[k - 1] > from);
    const double low = cut ? from : f[k - 1];
    int j = 0;
    while (j < m->done && !(m->k[j] == k && m->low[j] == low)) ++j;
    if (j == MOST_POINTS) continue; /* no room to keep another bracket */
    if (j == m->done) {
      const double a = cut ? log2(low) : m->scan->octaves[k - 1];
      m->k[j] = k;
      m->low[j] = low;
      m->point[j] = goldenMax(m->q, m->what, a, m->scan->octaves[k + 1]);
      ++m->done;
    }
    points[count++] = m->point[j];
  }
  return count;
}

static struct point maximumOf(struct maxima* m) {
  struct point points[MOST_POINTS];
  const int n = m->scan->n;
  struct point best = {m->scan->f[0], m->v[0]};
  if (m->v[n - 1] > best.value) best = (struct point){m->scan->f[n - 1], m->v[n - 1]};
  const int count = maximaAbove(m, 0, points);
  for (int i = 0; i < count; ++i)
    if (points[i].value > best.value) best = points[i];
  return best;
}

/* The corner from above: the scan point below the crossing (-1 for none), its
 * side against the range in *side (0 in it, 1 below it, 2 above it). */
static int cornerOf(const struct scan* scan, const double* level, double target, int* side) {
  int k = scan->n - 1;
  while (k >= 0 && level[k] < target) --k;
  *side = 2;
  if (k < 0) return -1;
  while (k >= 0 && level[k] >= target) --k;
  *side = k < 0 ? 1 : 0;
  return k;
}

struct figures {
  double L0, F3, F6, F6_LOW, DIP, DIP_F, PEAK, PEAK_F, RIPPLE, XPEAK, XPEAK_F, VPPEAK, VPPEAK_F;
  double VMAX_X, VMAX_VP, DMIN_VP, F1_BUILT, F2_BUILT;
  int VPPEAK_PORT;
};

static struct figures figuresOf(const struct circuit* e, const struct scan* scan, double V) {
  struct figures g;
  const double p0 = e->rho * e->Bl * e->Sd * V / (kTwoPi * e->Re * e->Mms);
  g.L0 = levelOf(p0 * p0);
  const struct problem q = {e, V, g.L0};
  const int n = scan->n;
  double lv[MOST_SCAN], neg[MOST_SCAN], x[MOST_SCAN], vp[3][MOST_SCAN], heat[MOST_SCAN];
  for (int k = 0; k < n; ++k) {
    const struct state s = solve(e, scan->f[k], V);
    lv[k] = valueOf(&q, &s, LEVEL);
    neg[k] = -lv[k];
    x[k] = valueOf(&q, &s, EXCURSION);
    vp[0][k] = valueOf(&q, &s, SPEED1);
    vp[1][k] = valueOf(&q, &s, SPEED2);
    vp[2][k] = valueOf(&q, &s, SPEED3);
    heat[k] = valueOf(&q, &s, HEAT);
  }
  struct maxima levelMaxima = {.q = &q, .scan = scan, .v = lv, .what = LEVEL};
  struct maxima levelMinima = {.q = &q, .scan = scan, .v = neg, .what = DEPTH};
  struct point points[MOST_POINTS];
  int side3, side6;
  const int k3 = cornerOf(scan, lv, -3, &side3), k6 = cornerOf(scan, lv, -6, &side6);
  g.F3 = side3 == 0 ? bisect(&q, scan, k3, lv[k3], -3) : -1;
  g.F6 = side6 == 0 ? bisect(&q, scan, k6, lv[k6], -6) : -1;
  g.F6_LOW = -1;
  for (int k = 0; k < n; ++k) {
    if (!(lv[k] >= -6)) continue;
    if (k == 0)
      g.F6_LOW = scan->f[0];
    else if (side6 == 0 && k6 == k - 1)
      g.F6_LOW = g.F6;
    else
      g.F6_LOW = bisect(&q, scan, k - 1, lv[k - 1], -6);
    break;
  }
  g.DIP = g.DIP_F = -1;
  int dips = 0;
  if (g.F6_LOW >= 0) {
    const int count = maximaAbove(&levelMinima, g.F6_LOW, points);
    for (int i = 0; i < count; ++i) {
      if (-points[i].value < 0 && (!dips || -points[i].value < g.DIP)) {
        g.DIP = -points[i].value;
        g.DIP_F = points[i].f;
        dips = 1;
      }
    }
  }
  const struct point peak = maximumOf(&levelMaxima);
  g.PEAK = peak.value;
  g.PEAK_F = peak.f;
  g.RIPPLE = -1;
  if (side3 != 2) {
    const double from = side3 == 0 ? g.F3 : scan->f[0];
    double highest = lv[n - 1], lowest = lv[n - 1];
    int count = maximaAbove(&levelMaxima, from, points);
    for (int i = 0; i < count; ++i) highest = points[i].value > highest ? points[i].value : highest;
    count = maximaAbove(&levelMinima, from, points);
    for (int i = 0; i < count; ++i) lowest = -points[i].value < lowest ? -points[i].value : lowest;
    g.RIPPLE = highest - lowest;
  }
  struct maxima cone = {.q = &q, .scan = scan, .v = x, .what = EXCURSION};
  const struct point xpeak = maximumOf(&cone);
  g.XPEAK = xpeak.value;
  g.XPEAK_F = xpeak.f;
  g.VPPEAK = g.VPPEAK_F = 0;
  g.VPPEAK_PORT = 0;
  for (int port = 0; port < 3; ++port) {
    struct maxima air = {
        .q = &q, .scan = scan, .v = vp[port], .what = (enum quantity)(SPEED1 + port)};
    const struct point p = maximumOf(&air);
    if (p.value > g.VPPEAK) {
      g.VPPEAK = p.value;
      g.VPPEAK_PORT = port + 1;
      g.VPPEAK_F = p.f;
    }
  }
  struct maxima coil = {.q = &q, .scan = scan, .v = heat, .what = HEAT};
  (void)maximumOf(&coil); /* the coil's peak: without the driver's Pe it sets no limit */
  const double speedLimit = kPortSpeedLimit * e->c;
  g.VMAX_X = g.XPEAK > 0 ? V * (e->Xmax * 1000) / g.XPEAK : -1;
  g.VMAX_VP = g.VPPEAK > 0 ? V * speedLimit / g.VPPEAK : -1;
  g.DMIN_VP = g.VPPEAK > 0 ? e->D * sqrt(g.VPPEAK / speedLimit) : -1;
  /* The lossless tunings as built: det = 0, a quadratic in w^2. */
  const double a = 1 / e->M[0], b = 1 / e->M[1], d = 1 / e->M[2];
  const double qa = e->C1 * e->C2, qb = e->C1 * (b + d) + e->C2 * (a + b);
  const double qc = a * b + a * d + b * d;
  const double high = (qb + sqrt(qb * qb - 4 * qa * qc)) / (2 * qa);
  g.F1_BUILT = sqrt(qc / (qa * high) / (kTwoPi * kTwoPi));
  g.F2_BUILT = sqrt(high / (kTwoPi * kTwoPi));
  return g;
}

static double sumOf(const struct figures* g) {
  return g->L0 + g->F3 + g->F6 + g->F6_LOW + g->DIP + g->DIP_F + g->PEAK + g->PEAK_F + g->RIPPLE +
         g->XPEAK + g->XPEAK_F + g->VPPEAK + g->VPPEAK_PORT + g->VPPEAK_F + g->VMAX_X + g->VMAX_VP +
         g->DMIN_VP + g->F1_BUILT + g->F2_BUILT;
}

int main(int argc, char** argv) {
  const int rowsOnly = argc == 3 && strcmp(argv[1], "--rows-only") == 0;
  const int show = argc == 3 && strcmp(argv[1], "--show") == 0;
  if (argc != 2 && !rowsOnly && !show) {
    fprintf(stderr, "usage: response_eval [--rows-only | --show] DRIVERS.csv\n");
    return 2;
  }
  FILE* in = fopen(argv[argc - 1], "r");
  if (in == NULL) {
    perror(argv[argc - 1]);
    return 1;
  }
  double grid[200];
  int points = 0;
  for (int k = 0; points < 200; ++k) {
    const double f = 10 * exp2((double)k / 24);
    if (f > 500 * (1 + 1e-9)) break;
    grid[points++] = f;
  }
  /* The figures' scan, made once as the program makes it for a run. */
  static struct scan scan;
  const double low = 10, high = 500;
  const int steps = (int)floor(log2(high / low) * 32);
  for (int k = 0; k <= steps && scan.n < MOST_SCAN; ++k) scan.f[scan.n++] = low * exp2(k / 32.0);
  if (scan.f[scan.n - 1] < high * (1 - 1e-9)) scan.f[scan.n++] = high;
  for (int k = 0; k < scan.n; ++k) scan.octaves[k] = log2(scan.f[k]);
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
    for (int port = 0; port < 3; ++port) {
      e.M[port] = rho * (LVD * 1e-2 + kEnds[port] * e.D) / e.A;
      e.Rp[port] = wr * e.M[port] / Qp;
    }
    e.rho = rho;
    e.c = c;
    e.Xmax = Xmax;
    double peakX = 0, peakVP = 0;
    for (int k = 0; k < points; ++k) {
      const double f = grid[k];
      const struct state s = solve(&e, f, V);
      const double above = f * (1 + 1e-4), below = f * (1 - 1e-4);
      const double complex turn = solve(&e, above, V).p * conj(solve(&e, below, V).p);
      const double SPL = levelOf(squared(s.p));
      const double GD = -atan2(cimag(turn), creal(turn)) / (kTwoPi * (above - below)) * 1000;
      const double X = kSqrt2 * cabs(s.u) / s.w * 1000;
      const double VP1 = kSqrt2 * cabs(s.U1) / e.A, VP2 = kSqrt2 * cabs(s.U2) / e.A;
      const double VP3 = kSqrt2 * cabs(s.U3) / e.A;
      checksum += f + SPL + degrees(s.p) + GD + X + VP1 + VP2 + VP3 + cabs(s.Z) + degrees(s.Z);
      if (X > peakX) peakX = X;
      if (VP1 > peakVP) peakVP = VP1;
      if (VP2 > peakVP) peakVP = VP2;
      if (VP3 > peakVP) peakVP = VP3;
      ++rows;
      if (rowsOnly) continue;
      /* The highest drive here and the level it gives, from the row's state. */
      const double speedLimit = kPortSpeedLimit * c;
      const double drives[4] = {V * Xmax / (kSqrt2 * cabs(s.u) / s.w), V * speedLimit / VP1,
                                V * speedLimit / VP2, V * speedLimit / VP3};
      double most = -1;
      int limit = 0;
      for (int j = 0; j < 4; ++j) {
        if (!(drives[j] > 0) || !isfinite(drives[j])) continue;
        if (most < 0 || drives[j] < most) most = drives[j], limit = j + 1;
      }
      if (most > 0) {
        const double gain = most / V;
        checksum += levelOf(squared(s.p) * gain * gain) + limit;
      }
    }
    if (rowsOnly) {
      checksum += peakX + peakVP;
    } else {
      const struct figures g = figuresOf(&e, &scan, V);
      checksum += sumOf(&g);
      if (show)
        printf(
            "%.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %d %.4f %.4f %.4f %.6f "
            "%.4f %.4f\n",
            g.L0, g.F3, g.F6, g.F6_LOW, g.DIP, g.DIP_F, g.PEAK, g.PEAK_F, g.RIPPLE, g.XPEAK,
            g.XPEAK_F, g.VPPEAK, g.VPPEAK_PORT, g.VPPEAK_F, g.VMAX_X, g.VMAX_VP, g.DMIN_VP,
            g.F1_BUILT, g.F2_BUILT);
    }
    ++designs;
  }
  fclose(in);
  printf("%ld designs, %ld rows, checksum %.6g\n", designs, rows, checksum);
  return 0;
}
