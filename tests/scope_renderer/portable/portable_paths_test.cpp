// Built with PLITKON_PORTABLE_SIMD beside a renderer without it: ScopeRenderer here is the copy
// with the portable vector paths, and the program's own renderer, with the processor's vector
// instructions, answers through UsualStyleDigests. Every style must draw the same bytes on both.
#include <gtest/gtest.h>

#include "scope_renderer/scope_frames.h"

namespace {

TEST(ScopePaths, ThePortablePathsDrawWhatTheVectorInstructionsDraw) {
  const auto portable = EveryStyleDigest();
  const auto usual = UsualStyleDigests();
  for (int kind = 0; kind < plitkon::ScopeRenderer::kStyles; ++kind)
    EXPECT_EQ(portable[static_cast<size_t>(kind)], usual[static_cast<size_t>(kind)])
        << "style " << kind;
}

}  // namespace
