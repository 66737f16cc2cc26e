/*
 * Checks SoftExtended, a software form of the x87's 80-bit type, against worked results and
 * against the hardware. Tables of cases for arithmetic, for storing a single and for rounding to a
 * 64-bit integer run on every machine. Where long double is the 80-bit type, Comparison also runs
 * each operation both ways and counts the differences, fed from the tables and from Operands, a
 * seeded generator. Values travel as ExtendedParts, and arithmetic results are compared by their
 * bits, so NaN payloads and the sign of a zero count too. The powers of ten are checked alongside.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "base/extended.h"
#include "base/soft_extended.h"
#include "exact_model.h"

namespace dualreflex {
namespace {

// The integer bit, which this format stores explicitly. With the exponent field at its bias,
// 0x3FFF, a significand of kTop alone is 1.0, and kTop | 1 is the next value up, 1 + 2^-63.
constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

// Results are compared as this text so that a failure shows the bits: 1.0 is
// "3FFF:8000000000000000". Comparing by value would let +0 pass for -0 and could never match a
// NaN.
std::string hex(ExtendedParts p) {
  char text[32];
  std::snprintf(text, sizeof text, "%04X:%016llX", p.signAndExponent,
                static_cast<unsigned long long>(p.significand));
  return text;
}

std::uint32_t bitsOf(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

float singleWithBits(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Gives "none" for an empty optional, which no eight hex digits can equal, and keeps the zeros
// apart: 00000000 and 80000000.
std::string hex(std::optional<float> f) {
  if (!f) return "none";
  char text[16];
  std::snprintf(text, sizeof text, "%08X", bitsOf(*f));
  return text;
}

SoftExtended soft(ExtendedParts p) { return SoftExtended::fromParts(p); }

// Results worked out by hand; they hold on every machine.
struct WorkedCase {
  const char* what;
  ExtendedParts a;
  char op;
  ExtendedParts b;
  ExtendedParts want;
};

// clang-format off
const WorkedCase kWorked[] = {
    {"1 + 2^-64, a tie, stays at the even 1", {0x3FFF, kTop}, '+', {0x3FBF, kTop}, {0x3FFF, kTop}},
    {"1 + 2^-63 + 2^-64, a tie, goes up to even", {0x3FFF, kTop | 1}, '+', {0x3FBF, kTop},
     {0x3FFF, kTop | 2}},
    {"2 - 2^-63 + 2^-64 rounds up into the next binade", {0x3FFF, ~std::uint64_t{0}}, '+',
     {0x3FBF, kTop}, {0x4000, kTop}},
    {"1 - 2^-65, a tie below a binade, goes up to 1", {0x3FFF, kTop}, '-', {0x3FBE, kTop},
     {0x3FFF, kTop}},
    {"x - x is +0", {0xC123, kTop | 77}, '-', {0xC123, kTop | 77}, {0x0000, 0}},
    {"-0 + -0 is -0", {0x8000, 0}, '+', {0x8000, 0}, {0x8000, 0}},
    {"(1 + 2^-32)^2, a tie, goes down to even", {0x3FFF, kTop | (kTop >> 32)}, '*',
     {0x3FFF, kTop | (kTop >> 32)}, {0x3FFF, kTop | (kTop >> 31)}},
    {"(2^64 - 1)^2", {0x403E, ~std::uint64_t{0}}, '*', {0x403E, ~std::uint64_t{0}},
     {0x407E, ~std::uint64_t{1}}},
    {"1 / 3", {0x3FFF, kTop}, '/', {0x4000, 0xC000000000000000}, {0x3FFD, 0xAAAAAAAAAAAAAAAB}},
    {"half the smallest subnormal, a tie, is +0", {0x0000, 1}, '/', {0x4000, kTop}, {0x0000, 0}},
    {"three halves of the smallest subnormal, a tie, are two", {0x0000, 3}, '/', {0x4000, kTop},
     {0x0000, 2}},
    {"the smallest normal less the smallest subnormal", {0x0001, kTop}, '-', {0x0000, 1},
     {0x0000, kTop - 1}},
    {"the largest finite value doubled is infinity", {0x7FFE, ~std::uint64_t{0}}, '*',
     {0x4000, kTop}, {0x7FFF, kTop}},
    {"-1 / +0 is -infinity", {0xBFFF, kTop}, '/', {0x0000, 0}, {0xFFFF, kTop}},
    {"0 / 0 is the default NaN", {0x0000, 0}, '/', {0x8000, 0}, {0xFFFF, 0xC000000000000000}},
};
// clang-format on

SoftExtended apply(char op, SoftExtended a, SoftExtended b) {
  // Any character other than +, - and * divides, so a new operator in the table needs its own case
  // here.
  switch (op) {
    case '+': return a + b;
    case '-': return a - b;
    case '*': return a * b;
    default: return a / b;
  }
}

TEST(SoftExtended, RoundsWorkedCasesAsWorkedOut) {
  for (const WorkedCase& c : kWorked) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(hex(apply(c.op, soft(c.a), soft(c.b)).parts()), hex(c.want));
  }
}

// An empty want means that the value can't be stored as a single: it rounds beyond the range, or
// is an infinity or a NaN.
struct SingleCase {
  const char* what;
  ExtendedParts x;
  std::optional<float> want;
};

// clang-format off
const SingleCase kSingles[] = {
    {"the largest single", {0x407E, 0xFFFFFF0000000000}, FLT_MAX},
    {"just under the half-way point above it", {0x407E, 0xFFFFFF7FFFFFFFFF}, FLT_MAX},
    {"the half-way point above it overflows", {0x407E, 0xFFFFFF8000000000}, std::nullopt},
    {"2^128 overflows", {0x407F, kTop}, std::nullopt},
    {"the smallest subnormal single", {0x3F6A, kTop}, singleWithBits(0x00000001u)},
    {"half of it, a tie, is zero", {0x3F69, kTop}, 0.0f},
    {"three halves of it, a tie, are two", {0x3F6A, 0xC000000000000000},
     singleWithBits(0x00000002u)},
    {"a hair above half of it", {0x3F69, kTop | 1}, singleWithBits(0x00000001u)},
    {"far below the range is -0", {0x8001, kTop}, -0.0f},
    {"up to the smallest normal", {0x3F80, ~std::uint64_t{0}}, FLT_MIN},
    {"-0 stays -0", {0x8000, 0}, -0.0f},
    {"infinity", {0x7FFF, kTop}, std::nullopt},
    {"NaN", {0x7FFF, 0xC000000000000000}, std::nullopt},
};
// clang-format on

TEST(SoftExtended, StoresSinglesWithTheOverflowRule) {
  // The exponent field less 16383 gives the binade. 0x3F6A is 16234, so kTop there is 2^-149, the
  // smallest subnormal single. At 0x407E, binade 127, the half-way significand 0xFFFFFF80... ties
  // to the even neighbour, 2^128, which is past the range and so gives none.
  for (const SingleCase& c : kSingles) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(hex(storeSingle(soft(c.x))), hex(c.want));
  }
}

struct WholeCase {
  const char* what;
  ExtendedParts x;
  std::int64_t want;
};

constexpr std::int64_t kIndefinite = INT64_MIN;  // what the x87 stores for "no such integer"

// clang-format off
const WholeCase kWholes[] = {
    {"-0", {0x8000, 0}, 0},
    {"the smallest subnormal", {0x0000, 1}, 0},
    {"one half, a tie, is 0", {0x3FFE, kTop}, 0},
    {"one and a half, a tie, is 2", {0x3FFF, 0xC000000000000000}, 2},
    {"-2.5, a tie, is -2", {0xC000, 0xA000000000000000}, -2},
    {"2^63 - 1", {0x403D, 0xFFFFFFFFFFFFFFFE}, INT64_MAX},
    {"2^63 - 1/2, a tie, goes up to 2^63: out of range", {0x403D, ~std::uint64_t{0}}, kIndefinite},
    {"-(2^63 - 1/2), a tie, goes to -2^63, which fits", {0xC03D, ~std::uint64_t{0}}, INT64_MIN},
    {"-2^63 fits", {0xC03E, kTop}, INT64_MIN},
    {"2^63 does not", {0x403E, kTop}, kIndefinite},
    {"1e19", {0x403E, 0x8AC7230489E80000}, kIndefinite},
    {"-1e19", {0xC03E, 0x8AC7230489E80000}, kIndefinite},
    {"2^64 - 1", {0x403E, ~std::uint64_t{0}}, kIndefinite},
    {"2^64, past the significand's width", {0x403F, kTop}, kIndefinite},
    {"the largest finite value", {0x7FFE, ~std::uint64_t{0}}, kIndefinite},
    {"infinity", {0x7FFF, kTop}, kIndefinite},
    {"-infinity", {0xFFFF, kTop}, kIndefinite},
    {"a quiet NaN", {0x7FFF, 0xC000000000000001}, kIndefinite},
    {"the default NaN", {0xFFFF, 0xC000000000000000}, kIndefinite},
    {"a signaling NaN", {0x7FFF, 0x8000000000000001}, kIndefinite},
    {"an unnormal, which the x87 refuses", {0x3FFF, 0x4000000000000000}, kIndefinite},
    {"a pseudo-infinity", {0x7FFF, 0}, kIndefinite},
};
// clang-format on

TEST(SoftExtended, RoundsToWholeNumbersAsTheX87StoresThem) {
  // INT64_MIN is both the true answer for -2^63 and the mark for a value that doesn't fit, so the
  // result alone can't tell the two apart; the names of the cases do.
  for (const WholeCase& c : kWholes) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(roundToInt64(soft(c.x)), c.want);
  }
}

TEST(PowerOfTen, IsExactUpTo10To27) {
  // 10^27 is 5^27 times a power of two, and 5^27 is below 2^63, so each of these powers fits a
  // 64-bit significand and the product by 10 has nothing to round. 5^28 no longer fits. The chain
  // starts from powerOfTen(0), which this loop takes as given.
  for (int k = 1; k <= 27; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(hex(partsOf(powerOfTen(k))), hex(partsOf(powerOfTen(k - 1) * 10)));
  }
}

#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384

// The software type against the x87 of this machine.

double doubleWithBits(std::uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// Writes the ten bytes of the x87's memory format, the significand first and then sign and
// exponent. Copying bytes, where a conversion would need a valid number, lets unnormals and
// signaling NaNs reach the hardware as they are.
long double hardware(ExtendedParts p) {
  long double x = 0;
  std::memcpy(&x, &p.significand, 8);
  std::memcpy(reinterpret_cast<char*>(&x) + 8, &p.signAndExponent, 2);
  return x;
}

// The x87's own answer: the value stored as a 64-bit integer by fistp, in
// the rounding mode of the moment (nearest-even).
std::int64_t x87Whole(long double x) {
#if defined(__x86_64__) || defined(__i386__)
  std::int64_t whole;
  // The operand sits on top of the register stack and fistp pops it. The clobber of st tells the
  // compiler so; without it the compiler would count on a value that is gone and the stack would
  // get out of step.
  __asm__("fistpll %0" : "=m"(whole) : "t"(x) : "st");
  return whole;
#else
  return std::llrint(x);
#endif
}

// Reads just the ten bytes that hold the value. A long double takes up more room than that, and
// its padding may hold anything, so comparing whole objects would find false differences.
ExtendedParts partsOfHardware(long double x) {
  ExtendedParts p{};
  std::memcpy(&p.significand, &x, 8);
  std::memcpy(&p.signAndExponent, reinterpret_cast<char*>(&x) + 8, 2);
  return p;
}

// What storing x must give, from its exact value: the nearest single, ties
// to even; none beyond the single range, for infinities and NaNs, and for
// the encodings the x87 refuses (an exponent without the integer bit).
std::optional<float> exactSingle(ExtendedParts x) {
  const int exponent = x.signAndExponent & 0x7FFF;
  const bool negative = (x.signAndExponent & 0x8000) != 0;
  // Catches infinities and NaNs by the top exponent, and unnormals by a nonzero exponent without
  // the integer bit. Exponent 0 is let through, since zeros and subnormals rightly lack that bit.
  if (exponent == 0x7FFF || (exponent != 0 && (x.significand & kTop) == 0)) return std::nullopt;
  // Far outside the single range the answer needs no arithmetic: from 2^128
  // up none, below 2^-150 (half the smallest subnormal) a zero.
  const int binade = exponent - 16383;
  if (exponent != 0 && binade >= 128) return std::nullopt;
  // Binade -150 itself has to go on to the arithmetic: exactly 2^-150 is a tie and goes to zero,
  // but anything above it in that binade rounds up to 2^-149. Exponent 0 gives binade -16383, so
  // every subnormal of the wide format ends here, with its sign kept.
  if (x.significand == 0 || binade < -150) return negative ? -0.0f : 0.0f;
  mpz_class significand;
  mpz_import(significand.get_mpz_t(), 1, 1, sizeof x.significand, 0, 0, &x.significand);
  // The significand is read as a whole number, 2^63 times too large, hence the further 63 taken
  // off the exponent. For 1.0 that is 2^63 * 2^(16383 - 16383 - 63) = 1.
  mpq_class value = mpq_class(significand) * exact::pow2(std::max(exponent, 1) - 16383 - 63);
  if (negative) value = -value;
  return exact::nearestSingle(value);
}

// Compares every operation on one pair of operands; counts the differences.
class Comparison {
 public:
  // The order of the operands matters for - and / and for which NaN comes out, so a caller that
  // wants both ways round has to call this twice.
  void pair(ExtendedParts a, ExtendedParts b) {
    const SoftExtended sa = soft(a), sb = soft(b);
    const long double ha = hardware(a), hb = hardware(b);
    binary("+", a, b, sa + sb, ha + hb);
    binary("-", a, b, sa - sb, ha - hb);
    binary("*", a, b, sa * sb, ha * hb);
    binary("/", a, b, sa / sb, ha / hb);
    // All six are checked, because with a NaN they don't follow from one another: "not less"
    // doesn't mean "greater or equal" there, and != is the one that holds.
    const bool bySoftware[] = {sa<sb, sa == sb, sa> sb, sa <= sb, sa != sb, sa >= sb};
    const bool byHardware[] = {ha<hb, ha == hb, ha> hb, ha <= hb, ha != hb, ha >= hb};
    const char* names[] = {"<", "==", ">", "<=", "!=", ">="};
    for (int i = 0; i < 6; ++i) {
      if (bySoftware[i] != byHardware[i]) report(names[i], a, b, bySoftware[i], byHardware[i]);
    }
  }

  // Runs what takes one operand. The reports name that operand twice, as report expects a pair.
  // Storing a single is held to exactSingle, since its rule of giving none on overflow isn't what
  // a plain conversion to float does.
  void single(ExtendedParts a) {
    const SoftExtended s = soft(a);
    const long double h = hardware(a);
    unary("negation", a, -s, -h);
    unary("magnitude", a, magnitude(s), std::fabs(h));
    const std::string exactStored = hex(exactSingle(a));
    if (hex(storeSingle(s)) != exactStored) {
      report("storeSingle", a, a, hex(storeSingle(s)), exactStored, "software", "exact");
    }
#if !DUALREFLEX_SOFT_EXTENDED
    // The hardware type's own storing, where the build has it.
    if (hex(storeSingle(h)) != exactStored) {
      report("storeSingle", a, a, hex(storeSingle(h)), exactStored, "hardware", "exact");
    }
#endif
    // Zeros, infinities and NaNs come through here as well, so binaryExponent has to give the same
    // special results as ilogb for them.
    if (binaryExponent(s) != std::ilogb(h)) {
      report("binaryExponent", a, a, binaryExponent(s), std::ilogb(h));
    }
    // One report serves both checks and prints the NaN answers; when those two agree, it is the
    // sign that differed.
    if (isNotANumber(s) != std::isnan(h) || signBit(s) != std::signbit(h)) {
      report("classification", a, a, isNotANumber(s), std::isnan(h));
    }
    // Every value, the ones no int64 holds and the NaNs included.
    const std::int64_t hardWhole = x87Whole(h);
    if (roundToInt64(s) != hardWhole) report("roundToInt64", a, a, roundToInt64(s), hardWhole);
#if !DUALREFLEX_SOFT_EXTENDED
    if (roundToInt64(h) != hardWhole) {
      report("roundToInt64", a, a, roundToInt64(h), hardWhole, "hardware type", "x87");
    }
#endif
  }

  // Every type passed in fits the 80-bit format without rounding, 64-bit integers included, as the
  // significand has 64 bits. What is tested is the placing of the bits, and what becomes of a NaN
  // on the way.
  template <typename T>
  void widening(T value) {
    const auto softParts = SoftExtended(value).parts();
    const auto hardParts = partsOfHardware(static_cast<long double>(value));
    if (softParts != hardParts) {
      ADD_FAILURE() << "widening " << std::to_string(value) << ": software " << hex(softParts)
                    << ", hardware " << hex(hardParts);
      ++failures_;
    }
  }

  int failures() const { return failures_; }

 private:
  void binary(const char* op, ExtendedParts a, ExtendedParts b, SoftExtended s, long double h) {
    if (s.parts() != partsOfHardware(h)) report(op, a, b, hex(s.parts()), hex(partsOfHardware(h)));
  }
  void unary(const char* op, ExtendedParts a, SoftExtended s, long double h) {
    if (s.parts() != partsOfHardware(h)) report(op, a, a, hex(s.parts()), hex(partsOfHardware(h)));
  }
  template <typename T>
  void report(const std::string& op, ExtendedParts a, ExtendedParts b, const T& bySoftware,
              const T& byHardware, const char* first = "software",
              const char* second = "hardware") {
    // The count goes up before the check, so failures() includes the differences that are no
    // longer printed, from the 21st on.
    if (++failures_ > 20) return;  // enough to see the pattern
    ADD_FAILURE() << op << " of " << hex(a) << " and " << hex(b) << ": " << first << " "
                  << bySoftware << ", " << second << " " << byHardware;
  }
  int failures_ = 0;
};

// The hard cases by name; every operation runs on each pair both ways round
// and on each operand alone.
struct HardPair {
  const char* what;
  ExtendedParts a;
  ExtendedParts b;
};

// clang-format off
const HardPair kHardPairs[] = {
    {"a tie at bit 64 in a sum", {0x3FFF, kTop}, {0x3FBF, kTop}},
    {"a tie at bit 64 in a sum, odd", {0x3FFF, kTop | 1}, {0x3FBF, kTop}},
    {"a tie at bit 64 in a product", {0x3FFF, kTop | (kTop >> 32)}, {0x3FFF, kTop | (kTop >> 32)}},
    {"a tie in a product, odd", {0x3FFF, kTop | (kTop >> 32) | (kTop >> 31)},
     {0x3FFF, kTop | (kTop >> 32)}},
    {"a sum into a new binade", {0x3FFF, ~std::uint64_t{0}}, {0x3FBF, kTop}},
    {"a product into a new binade", {0x3FFF, ~std::uint64_t{0}}, {0x3FFF, kTop | 1}},
    {"nearly equal significands", {0x3FFF, ~std::uint64_t{0}}, {0x3FFF, ~std::uint64_t{1}}},
    {"nearly equal significands at the integer bit", {0x3FFF, kTop | 1}, {0x3FFF, kTop}},
    {"nearly equal, a binade apart", {0x4000, kTop}, {0x3FFF, ~std::uint64_t{0}}},
    {"a cancellation to one bit", {0x4005, kTop | 0x1234}, {0x4005, kTop | 0x1235}},
    {"far apart", {0x3FFF, kTop}, {0x0001, kTop}},
    {"subnormals", {0x0000, 1}, {0x0000, 0x7FFFFFFFFFFFFFFF}},
    {"the smallest normal and a subnormal", {0x0001, kTop}, {0x0000, 1}},
    {"the largest finite values", {0x7FFE, ~std::uint64_t{0}}, {0xFFFE, ~std::uint64_t{0}}},
    {"the largest and the smallest", {0x7FFE, ~std::uint64_t{0}}, {0x0000, 1}},
    {"the largest single and its next half step", {0x407E, 0xFFFFFF0000000000},
     {0x407E, 0xFFFFFF8000000000}},
    {"the smallest subnormal single and half of it", {0x3F6A, kTop}, {0x3F69, kTop}},
    {"single subnormals around a tie", {0x3F6A, 0xC000000000000000}, {0x3F69, kTop | 1}},
    {"the smallest normal single from below", {0x3F80, ~std::uint64_t{0}}, {0x3F80, kTop}},
    {"zeros of both signs", {0x0000, 0}, {0x8000, 0}},
    {"-0 and a number", {0x8000, 0}, {0x3FFF, kTop}},
    {"+0 and a negative number", {0x0000, 0}, {0xBFFF, kTop}},
    {"infinities", {0x7FFF, kTop}, {0xFFFF, kTop}},
    {"infinity and zero", {0x7FFF, kTop}, {0x8000, 0}},
    {"two quiet NaNs", {0x7FFF, 0xC000000000000001}, {0xFFFF, 0xC000000000000002}},
    {"quiet NaNs of equal significands", {0x7FFF, 0xC000000000000005}, {0xFFFF, 0xC000000000000005}},
    {"a signaling and a quiet NaN", {0x7FFF, 0xA000000000000000}, {0xFFFF, 0xC000000000000000}},
    {"two signaling NaNs", {0xFFFF, 0x8000000000000009}, {0x7FFF, 0x8000000000000003}},
    {"a NaN and a number", {0x7FFF, 0x8000000000000001}, {0x3FFF, kTop}},
    {"halves for rounding to whole numbers", {0x4000, 0xA000000000000000}, {0x3FFE, kTop}},
    {"one and a half, two and a half", {0x3FFF, 0xC000000000000000}, {0xC000, 0xA000000000000000}},
    {"just below one half, and 2^63 + 1/2", {0x3FFD, ~std::uint64_t{0}}, {0x403D, kTop | 1}},
};
// clang-format on

TEST(SoftExtendedOnThisMachine, RoundsToWholeNumbersAsThisX87Does) {
  // Holds the hand-worked answers themselves to this machine's x87 first, so that a mistake in the
  // table isn't taken for one in the software. The second loop then runs the software on the same
  // values.
  for (const WholeCase& c : kWholes) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(x87Whole(hardware(c.x)), c.want);
  }
  Comparison check;
  for (const WholeCase& c : kWholes) check.single(c.x);
  EXPECT_EQ(check.failures(), 0);
}

TEST(SoftExtendedOnThisMachine, AgreesWithTheX87OnTheHardCases) {
  Comparison check;
  for (const HardPair& c : kHardPairs) {
    SCOPED_TRACE(c.what);
    check.pair(c.a, c.b);
    check.pair(c.b, c.a);
    check.single(c.a);
    check.single(c.b);
  }
  EXPECT_EQ(check.failures(), 0);
}

// Operands over the whole range, weighted toward what is hard: short
// significands (ties), runs of ones (carries), neighbours (cancellations),
// the ends of the exponent range, subnormals, zeros, infinities and NaNs.
class Operands {
 public:
  explicit Operands(std::uint64_t seed) : random_(seed) {}

  std::uint64_t bits() { return random_(); }
  // From 0 to n - 1; n has to be positive, as it is the divisor.
  int below(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }

  std::uint64_t significand() {
    // Setting the integer bit at the start, and again in the cases that shift r, makes every
    // result a proper significand for a normal number.
    const std::uint64_t r = bits() | kTop;
    switch (below(4)) {
      case 0: return r;
      // Clears from 1 to 63 low bits, so between 63 and 1 leading bits remain. Few leading bits
      // make sums and products likely to end exactly half-way.
      case 1: return r & ~(~std::uint64_t{0} >> (1 + below(63)));               // short
      case 2: return ~std::uint64_t{0} << below(64) | (r >> below(64)) | kTop;  // ones
      // What is added to kTop is from 1 to 2^24 - 1: at a shift of 63 just the lowest bit is set,
      // which is the very next value after a power of two.
      default: return kTop | (r >> (40 + below(24)));  // just above a power of two
    }
  }

  // Half of the draws spread over all normal exponents. The other ten cases give one share in
  // twenty each to zeros, infinities, NaNs, subnormals, both ends of the exponent range and the
  // single range, and three to the binades around 1, where the 64-bit integers lie.
  ExtendedParts any() {
    const std::uint16_t sign = below(2) ? 0x8000 : 0;
    auto with = [&](int exponent) {
      return ExtendedParts{static_cast<std::uint16_t>(sign | exponent), significand()};
    };
    switch (below(20)) {
      case 0: return {sign, 0};
      case 1: return {static_cast<std::uint16_t>(sign | 0x7FFF), kTop};
      // The 1 at the end keeps the significand from being kTop alone, which would be an infinity.
      // Bit 62 is left to chance, so quiet and signaling NaNs both occur.
      case 2: return {static_cast<std::uint16_t>(sign | 0x7FFF), kTop | (bits() >> 1) | 1};
      // A shift of at least 1 clears the integer bit, and one of at most 63 leaves at least one
      // bit set, so this is neither a normal number nor a zero.
      case 3: return {sign, significand() >> (1 + below(63))};  // subnormal
      case 4: return with(1 + below(80));
      case 5: return with(0x7FFE - below(80));
      case 6: return with(0x3F6A + below(0x407F - 0x3F6A + 1));  // the single range
      case 7:
      case 8:
      case 9: return with(0x3FFF - 70 + below(140));
      default: return with(1 + below(0x7FFE));
    }
  }

  // Random exponents would mostly lie so far apart that the smaller operand hardly touches a sum.
  // This one stays within 70 binades of a, a little more than the 64 bits of the significand, so
  // operands that overlap and ones that only affect the rounding both turn up.
  ExtendedParts near(ExtendedParts a) {
    const int exponent = a.signAndExponent & 0x7FFF;
    // Zeros, subnormals, infinities and NaNs have no normal exponent to stay close to, so any
    // operand does.
    if (exponent == 0 || exponent == 0x7FFF) return any();
    const std::uint16_t sign = below(2) ? 0x8000 : 0;
    // The clamp keeps the exponent field that of a normal, finite number; 0 and 0x7FFF would
    // change what the significand means.
    const int e = std::clamp(exponent + below(141) - 70, 1, 0x7FFE);
    std::uint64_t s = significand();
    if (below(4) == 0) {  // a neighbour of a
      // Moves the significand by -4 to 4, modulo 2^64. Setting the integer bit again repairs a
      // step across the end: kTop - 1 becomes all ones, and all ones plus 1 wraps to 0 and becomes
      // kTop.
      s = a.significand + static_cast<std::uint64_t>(below(9) - 4);
      s |= kTop;
    }
    return {static_cast<std::uint16_t>(sign | e), s};
  }

 private:
  std::mt19937_64 random_;
};

TEST(SoftExtendedOnThisMachine, AgreesWithTheX87OnRandomOperands) {
  constexpr std::uint64_t kSeed = 20261222;
  Operands operands(kSeed);
  Comparison check;
  // Stops after the first round with a difference, so the reports all concern one set of operands.
  // The generator's sequence is fixed by the standard, so the same seed leads back to it.
  for (int i = 0; i < 400000 && check.failures() == 0; ++i) {
    const ExtendedParts a = operands.any();
    const ExtendedParts b = operands.below(2) ? operands.any() : operands.near(a);
    check.pair(a, b);
    check.single(a);
    check.widening(doubleWithBits(operands.bits()));
    check.widening(singleWithBits(static_cast<std::uint32_t>(operands.bits())));
    check.widening(static_cast<std::int16_t>(operands.bits()));
    // The random shift varies the size of the integers, as unshifted ones would nearly all be
    // close to the full 64 bits. Negative ones come from a shift of 0.
    check.widening(static_cast<std::int64_t>(operands.bits() >> operands.below(64)));
    check.widening(operands.bits() >> operands.below(64));
  }
  EXPECT_EQ(check.failures(), 0) << "seed " << kSeed;
}

TEST(PowerOfTen, IsTheCorrectlyRoundedValueOnThisMachine) {
  // The range goes past that of a double at both ends, so a power that had passed through a double
  // would come out infinite or zero and be caught. It also covers k = 0, from which the exact test
  // above starts.
  for (int k = -330; k <= 330; ++k) {
    char text[16];
    std::snprintf(text, sizeof text, "1e%d", k);
    SCOPED_TRACE(text);
    EXPECT_EQ(hex(partsOf(powerOfTen(k))), hex(partsOfHardware(std::strtold(text, nullptr))));
  }
}

#endif

}  // namespace
}  // namespace dualreflex
