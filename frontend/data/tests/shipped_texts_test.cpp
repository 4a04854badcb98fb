// The shipped English message file holds a text for every root message the front end shows: a
// missing one gives an empty box, result line or title.
#include <gtest/gtest.h>

#include <vector>

#include "layout_test_support.h"

namespace {

TEST(ShippedTexts, EveryRootMessageTheFrontEndShowsHasAText) {
  vk::testing::FakePlatform shipped;
  vk::testing::LoadShippedMessages(shipped, {});
  std::vector<unsigned> used = {1,   11,  22,  43,  60,  61,  62,  111, 113, 417, 422, 425, 426, 427, 428,
                                429, 431, 432, 433, 436, 449, 450, 451, 452, 459, 461, 462, 464, 518, 520,
                                521, 522, 523, 525, 526, 527, 528, 533, 554, 555, 650, 701, 710, 711, 712,
                                713, 715, 717, 759, 760, 761, 762, 770, 773, 774, 780, 781, 810, 811};
  for (unsigned n = 410; n <= 416; ++n)
    if (n != 415) used.push_back(n);
  for (unsigned n = 438; n <= 447; ++n) used.push_back(n);
  for (unsigned n : used) {
    const std::pair<std::wstring, unsigned> key{L"", n};
    EXPECT_FALSE(shipped.texts[key].IsEmpty()) << "root message " << n;
  }
}

}  // namespace
