// SPDX-License-Identifier: MIT

#include "convert/extended.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>

#include "convert/failures.h"
#include "support/test_support.h"

namespace discalc {
namespace {

using testing::ExtendedHex;
using testing::Fails;
using ::testing::Throws;
using testing::X;

// 1/3 rounded to the 64-bit significand: 0.AAAA...AB in binary fractions of 2^-1.
constexpr Extended kThird = FromBits(0xAAAAAAAAAAAAAAABu, 0x3FFD);

TEST(Extended, ArithmeticIsExtendedNotDouble) {
  // 1 + 2^-60 is lost in a double but kept by a 64-bit significand.
  const Extended tiny = std::ldexp(1.0, -60);
  EXPECT_EQ(ext::Sub(ext::Add(1.0, tiny), 1.0), tiny);
  EXPECT_EQ(ExtendedHex(ext::Div(1.0, 3.0)), ExtendedHex(kThird));
  EXPECT_EQ(ext::Sub(5.0, 3.0), 2.0);
  EXPECT_EQ(ext::Div(6.0, 3.0), 2.0);
  EXPECT_EQ(ext::Mul(-4.0, 2.5), -10.0);
}

TEST(Extended, RoundsToNearestTiesToEven) {
  std::uint16_t flags = 0;
  EXPECT_EQ(ext::quiet::RoundToIntegral(2.5, flags), 2.0);
  EXPECT_EQ(ext::quiet::RoundToIntegral(3.5, flags), 4.0);
  EXPECT_EQ(ext::quiet::RoundToIntegral(-2.5, flags), -2.0);
  EXPECT_EQ(ext::quiet::RoundToIntegral(X(2.4999L), flags), 2.0);
  // The double tie 1 + 2^-53 (exact in extended) goes to the even double 1.
  EXPECT_EQ(ext::ToDouble(ext::Add(1.0, std::ldexp(1.0, -53))), 1.0);
  EXPECT_EQ(ext::ToDouble(ext::Add(1.0, 3 * std::ldexp(1.0, -53))), 1.0 + std::ldexp(1.0, -51));
}

struct FaultCase {
  const char* what;
  std::function<void()> operation;
};

TEST(Extended, DivisionByZeroRaisesZeroDivide) {
  const FaultCase cases[] = {
      {"1/0", [] { ext::Div(1.0, 0.0); }},
      {"-5/0", [] { ext::Div(-5.0, 0.0); }},
      {"1/-0", [] { ext::Div(1.0, -0.0); }},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    EXPECT_THAT(row.operation, Fails<EZeroDivide>("Floating point division by zero"));
  }
}

TEST(Extended, ZeroOverZeroRaisesInvalidOp) {
  EXPECT_THAT([] { ext::Div(0.0, 0.0); }, Fails<EInvalidOp>("Invalid floating point operation"));
  const Extended inf = std::numeric_limits<Extended>::infinity();
  EXPECT_THAT([&] { ext::Sub(inf, inf); }, Fails<EInvalidOp>("Invalid floating point operation"));
  EXPECT_THAT([&] { ext::Mul(inf, 0.0); }, Fails<EInvalidOp>("Invalid floating point operation"));
}

TEST(Extended, OverflowBeyondTheExtendedRange) {
  const Extended big = std::numeric_limits<Extended>::max();
  EXPECT_THAT([&] { ext::Mul(big, 2.0); }, Fails<EOverflow>("Floating point overflow"));
  EXPECT_THAT([&] { ext::Add(big, big); }, Fails<EOverflow>("Floating point overflow"));
  EXPECT_THAT([&] { ext::Div(big, 0.5); }, Fails<EOverflow>("Floating point overflow"));
}

TEST(Extended, OverflowWhenRoundingToDouble) {
  EXPECT_THAT([] { ext::ToDouble(X(1e400L)); }, Fails<EOverflow>("Floating point overflow"));
  EXPECT_THAT([] { ext::ToDouble(-X(1e309L)); }, Fails<EOverflow>("Floating point overflow"));
  // The largest double and an extended value that rounds down to it are fine.
  const double max = std::numeric_limits<double>::max();
  EXPECT_EQ(ext::ToDouble(static_cast<Extended>(max)), max);
  EXPECT_EQ(ext::ToDouble(ext::Mul(max, ext::Add(1.0, std::ldexp(1.0, -55)))), max);
}

TEST(Extended, FaultsAreKindsOfEMathError) {
  EXPECT_THAT([] { ext::Div(1.0, 0.0); }, Throws<EMathError>());
  EXPECT_THAT([] { ext::ToDouble(X(1e400L)); }, Throws<Exception>());
}

TEST(Extended, UnderflowDenormalsAndInexactAreSilent) {
  EXPECT_EQ(ext::ToDouble(X(1e-400L)), 0.0);
  EXPECT_EQ(ext::ToDouble(-X(1e-400L)), 0.0);
  EXPECT_TRUE(std::signbit(ext::ToDouble(-X(1e-400L))));
  const Extended least = std::numeric_limits<Extended>::denorm_min();
  EXPECT_EQ(ext::Mul(least, 0.5), 0.0);
  EXPECT_EQ(ext::Div(std::numeric_limits<Extended>::min(), 4.0),
            FromBits(std::uint64_t{1} << 61, 0));  // 2^-16384, a denormal
  EXPECT_GT(ext::ToDouble(X(5e-324L)), 0.0);       // a subnormal double
  EXPECT_NO_THROW(ext::Div(1.0, 3.0));
}

TEST(Extended, QuietOperationsReportInsteadOfRaising) {
  std::uint16_t flags = 0;
  EXPECT_TRUE(ext::IsInf(ext::quiet::Div(1.0, 0.0, flags)));
  EXPECT_EQ(flags & ext::kUnmaskedFaults, ext::kZeroDivide);
  flags = 0;
  EXPECT_TRUE(ext::IsNan(ext::quiet::Div(0.0, 0.0, flags)));
  EXPECT_EQ(flags & ext::kUnmaskedFaults, ext::kInvalid);
  flags = 0;
  EXPECT_TRUE(std::isinf(ext::quiet::ToDouble(X(1e400L), flags)));
  EXPECT_EQ(flags & ext::kUnmaskedFaults, ext::kOverflow);
  flags = 0;
  ext::quiet::Mul(X(1e-4000L), X(1e-4000L), flags);
  EXPECT_EQ(flags & ext::kUnmaskedFaults, 0);
  EXPECT_NE(flags & ext::kUnderflow, 0);
}

TEST(Extended, UncheckedOperationsMatchTheQuietOnesAndLeaveNoFlag) {
  struct Row {
    Extended a;
    Extended b;
  };
  const Row rows[] = {
      {kThird, 1e17},  // inexact, as in the digit string
      {2.5, 1.0},      // a tie for the rounding to an integer
      {-3.5, 1.0},
      {X(1e-4000L), X(1e-4000L)},                   // underflow
      {std::numeric_limits<Extended>::max(), 2.0},  // overflow: an infinity, no failure
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(ExtendedHex(row.a));
    std::uint16_t flags = 0;
    const Extended product = ext::quiet::Mul(row.a, row.b, flags);
    const Extended unchecked = ext::unchecked::Mul(row.a, row.b);
    EXPECT_EQ(ExtendedHex(product), ExtendedHex(unchecked));
    EXPECT_EQ(ext::unchecked::RoundToIntegral(row.a), ext::quiet::RoundToIntegral(row.a, flags));
    EXPECT_EQ(ext::PendingFlags(), 0);
  }
}

TEST(Extended, LeavesNoFlagAndTheCallersControlWord) {
  const std::uint16_t before = ext::ControlWord();
  EXPECT_ANY_THROW(ext::Div(1.0, 0.0));
  EXPECT_ANY_THROW(ext::ToDouble(X(1e400L)));
  EXPECT_EQ(ext::PendingFlags(), 0);
  EXPECT_EQ(ext::ControlWord(), before);

#if !DISCALC_SOFT_EXTENDED
  // A caller whose control word rounds toward zero with double precision still gets the
  // calculator's rounding inside, and finds its own word unchanged afterwards.
  const std::uint16_t odd = 0x0E7F;  // masked, 53-bit precision, round toward zero
  asm volatile("fldcw %0" : : "m"(odd));
  const Extended third = ext::Div(1.0, 3.0);
  const std::uint16_t seen = ext::ControlWord();
  asm volatile("fldcw %0" : : "m"(before));
  EXPECT_EQ(seen, odd);
  EXPECT_EQ(ExtendedHex(third), ExtendedHex(kThird));
#endif
}

// What an operation gave: the bits of its result, or the message of its failure.
std::string Outcome(const std::function<Extended()>& operation) {
  try {
    return testing::ExtendedHex(operation());
  } catch (const Exception& failure) {
    return "fails: " + failure.Message();
  }
}

struct ScopeCase {
  const char* what;
  std::function<Extended()> operation;
};

const Extended kBig = std::numeric_limits<Extended>::max();
const Extended kInf = std::numeric_limits<Extended>::infinity();

const ScopeCase kScopeCases[] = {
    {"1 + 2", [] { return ext::Add(1.0, 2.0); }},
    {"1 / 3 (inexact)", [] { return ext::Div(1.0, 3.0); }},
    {"1 - 2^-70 (inexact)", [] { return ext::Sub(1.0, std::ldexp(1.0, -70)); }},
    {"1e-4000 * 1e-4000 (underflow)", [] { return ext::Mul(X(1e-4000L), X(1e-4000L)); }},
    {"1 / 0", [] { return ext::Div(1.0, 0.0); }},
    {"0 / 0", [] { return ext::Div(0.0, 0.0); }},
    {"inf - inf", [] { return ext::Sub(kInf, kInf); }},
    {"max * 2", [] { return ext::Mul(kBig, 2.0); }},
    {"max + max", [] { return ext::Add(kBig, kBig); }},
    {"1e400 to double", [] { return static_cast<Extended>(ext::ToDouble(X(1e400L))); }},
    {"1/3 to double", [] { return static_cast<Extended>(ext::ToDouble(kThird)); }},
    {"quiet round 2.5",
     [] {
       std::uint16_t flags = 0;
       return ext::quiet::RoundToIntegral(2.5, flags);
     }},
    {"unchecked 1/3 * 1e17", [] { return ext::unchecked::Mul(kThird, 1e17); }},
    {"unchecked round -3.5", [] { return ext::unchecked::RoundToIntegral(-3.5); }},
};

TEST(FlagScope, GivesTheResultsAndFailuresOfTheOperationsOutsideIt) {
  for (const ScopeCase& row : kScopeCases) {
    SCOPED_TRACE(row.what);
    const std::string outside = Outcome(row.operation);
    std::string inside;
    {
      const ext::FlagScope scope;
      ext::Div(1.0, 3.0);  // an inexact flag standing before the operation
      inside = Outcome(row.operation);
    }
    EXPECT_EQ(inside, outside);
    EXPECT_EQ(ext::PendingFlags(), 0);
  }
}

#if !DISCALC_SOFT_EXTENDED
// The x87 unit's own flags, left by plain long double arithmetic.
TEST(FlagScope, FaultsLeftStandingByOtherCodeAreNotTheOperations) {
  // Plain long double arithmetic runs under the caller's word with every fault masked and leaves
  // its flags standing: 0/0 sets invalid, max * 2 overflow, 1/0 division by zero.
  volatile Extended zero = 0.0;
  volatile Extended big = kBig;
  volatile Extended one = 1.0;
  const ext::FlagScope scope;
  const std::function<void()> leave_fault[] = {
      [&] { zero = zero / zero; },
      [&] { big = big * 2.0; },
      [&] { one = one / zero; },
  };
  for (const auto& leave : leave_fault) {
    zero = 0.0;
    big = kBig;
    one = 1.0;
    leave();
    ASSERT_NE(ext::PendingFlags() & ext::kUnmaskedFaults, 0);
    EXPECT_EQ(ext::Add(1.0, 2.0), 3.0);
    leave();
    EXPECT_EQ(ext::ToDouble(1.5), 1.5);
    leave();
    std::uint16_t flags = 0;
    EXPECT_EQ(ext::quiet::Div(6.0, 3.0, flags), 2.0);
    EXPECT_EQ(flags & ext::kUnmaskedFaults, 0);
    leave();
    flags = 0;
    EXPECT_EQ(ext::quiet::RoundToIntegral(2.5, flags), 2.0);
    EXPECT_EQ(flags & ext::kUnmaskedFaults, 0);
    // The operation's own fault is still told, whatever stood before it.
    leave();
    EXPECT_THAT([] { ext::Div(1.0, 0.0); }, Fails<EZeroDivide>("Floating point division by zero"));
  }
}

#endif

TEST(FlagScope, TheOutermostEndClearsTheFlagsAndKeepsTheControlWord) {
  const std::uint16_t control_word = ext::ControlWord();
  {
    const ext::FlagScope outer;
    {
      const ext::FlagScope inner;
      EXPECT_THAT([] { ext::ToDouble(X(1e400L)); }, Fails<EOverflow>("Floating point overflow"));
      ext::Div(1.0, 3.0);
    }
    // Still inside the outer scope: the masked flags stand, no unmasked one is lost track of.
#if !DISCALC_SOFT_EXTENDED
    EXPECT_NE(ext::PendingFlags() & ext::kInexact, 0);
#endif
    EXPECT_EQ(ext::Div(6.0, 3.0), 2.0);
    EXPECT_EQ(ext::ControlWord(), control_word);
  }
  EXPECT_EQ(ext::PendingFlags(), 0);
  EXPECT_EQ(ext::ControlWord(), control_word);
}

TEST(FlagScope, EndsWhenAFailureLeavesIt) {
  EXPECT_THAT(
      [] {
        const ext::FlagScope scope;
        ext::Div(1.0, 3.0);
        ext::Div(0.0, 0.0);
      },
      Fails<EInvalidOp>("Invalid floating point operation"));
  EXPECT_EQ(ext::PendingFlags(), 0);
  EXPECT_EQ(ext::Div(1.0, 4.0), 0.25);  // outside a scope again: nothing stands after it
  EXPECT_EQ(ext::PendingFlags(), 0);
}

TEST(FlagScope, BelongsToTheThreadThatOpensIt) {
  const ext::FlagScope scope;
  ext::Div(1.0, 3.0);
  std::uint16_t pending_there = 0xFFFF;
  std::thread other([&pending_there] {
    ext::Div(1.0, 3.0);
    pending_there = ext::PendingFlags();
  });
  other.join();
  EXPECT_EQ(pending_there, 0);
#if !DISCALC_SOFT_EXTENDED
  EXPECT_NE(ext::PendingFlags() & ext::kInexact, 0);
#endif
}

}  // namespace
}  // namespace discalc
