// Conformance over the ActionScript 1/2 corpus: every test's trace output
// must match its reference output, except the tests the checked-in list
// names (each with its reason) - and those must still differ, so that the
// list only ever shrinks. Run tools/swfcorpus (scripts/swf-corpus.sh) to
// see the details of one test.
#include <gtest/gtest.h>

#include "MissingPart.h"

#include "swf/Corpus.h"
#include "swfcorpus/corpus_runner.h"

namespace {

TEST(SwfCorpusConformance, TraceOutputMatchesOutsideTheKnownList) {
  if (!corpus::present()) PH_SKIP_OR_FAIL("no corpus at " << corpus::directory());
  auto known = swfcorpus::read_known_differences(PH_KNOWN_DIFFERENCES_FILE);
  ASSERT_FALSE(known.empty()) << "no list at " << PH_KNOWN_DIFFERENCES_FILE;
  std::vector<swfcorpus::test_result> results;
  for (const auto& dir : swfcorpus::test_folders(corpus::directory()))
    results.push_back(swfcorpus::run_test(dir, 1.0));
  swfcorpus::summary s = swfcorpus::summarize(results, known);
  std::printf("%d of %d corpus tests match\n", s.matched, s.tests);
  RecordProperty("matching", s.matched);
  for (const std::string& name : s.unexpected_mismatches) {
    for (const auto& r : results)
      if (r.name == name)
        ADD_FAILURE() << name << " differs and is not listed: "
                      << swfcorpus::first_difference(r.expected, r.actual);
  }
  for (const std::string& name : s.unexpected_matches)
    ADD_FAILURE() << name << " matches now: take it off the list";
  EXPECT_GT(s.tests, 600);
}

// The list needs no corpus to be checked: each entry names its cause.
TEST(SwfCorpusConformance, EveryKnownDifferenceNamesItsCause) {
  auto known = swfcorpus::read_known_differences(PH_KNOWN_DIFFERENCES_FILE);
  ASSERT_FALSE(known.empty()) << "no list at " << PH_KNOWN_DIFFERENCES_FILE;
  for (const auto& [name, reason] : known)
    EXPECT_TRUE(swfcorpus::names_a_cause(reason)) << name << ": \"" << reason << "\"";
}

TEST(SwfCorpusConformance, BareDifferencesAreNoCause) {
  struct reason_case {
    const char* reason;
    bool names;
  } cases[] = {
      {"", false},
      {"output differs, line 2: expected \"a\", got \"b\"", false},
      {"cause not yet named: line 2: expected \"a\", got \"b\"", false},
      {"no Math object in the player", true},
      {"unfinished action Throw (0x2A)", true},
  };
  for (const reason_case& c : cases) EXPECT_EQ(swfcorpus::names_a_cause(c.reason), c.names) << c.reason;
}

}  // namespace
