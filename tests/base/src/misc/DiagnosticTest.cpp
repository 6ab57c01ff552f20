// The one diagnostic sink: each channel tags its lines and counts them apart.
#include "graphics/kw/KwModelDiagnostic.h"
#include "src/misc/Diagnostic.h"

#include <gtest/gtest.h>

#include <string>

namespace diagnostic_test {

// The three messages go out inside one capture and their order matters: the check for the Runtime
// line looks for its line end followed at once by the "[" of the next tag, so another message has
// to come after it. The first and last messages end without a line break and must gain one.
TEST(DiagnosticSink, EachChannelWritesOneTaggedLineAndCountsOnlyItsOwn) {
    // The counts are read beforehand because tests share the counters; only the growth by one is
    // compared.
    const unsigned texList = DiagnosticCount(DiagnosticChannel::TexList);
    const unsigned runtime = RuntimeDiagnosticCount();
    const unsigned model = kwModelDiagnosticCount();

    testing::internal::CaptureStderr();
    Diagnostic(DiagnosticChannel::TexList, "pack %s has room for %d", "BIG", 2);
    RuntimeDiagnostic("module %s is not built\n", "stg05");
    kwModelDiagnostic("chunk list cut short");
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_NE(log.find("[PC.TexList][Warning_2]pack BIG has room for 2\n"), std::string::npos) << log;
    // A message's own line end is not doubled.
    EXPECT_NE(log.find("[PC.Runtime][Warning_2]module stg05 is not built\n["), std::string::npos) << log;
    EXPECT_NE(log.find("[PC.KwModel][Warning_2]chunk list cut short\n"), std::string::npos) << log;
    EXPECT_EQ(DiagnosticCount(DiagnosticChannel::TexList), texList + 1);
    EXPECT_EQ(RuntimeDiagnosticCount(), runtime + 1);
    EXPECT_EQ(kwModelDiagnosticCount(), model + 1);
}

} // namespace diagnostic_test
