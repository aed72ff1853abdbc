// swfcorpus: runs the ActionScript 1/2 conformance corpus and compares the
// trace output of every test with the reference output.
//
//   swfcorpus [--corpus DIR] [--known FILE] [--only NAME] [--verbose]
//
// Exit code 0 when every test outside the known-differences list matches
// and every listed test still differs, 1 otherwise, 2 for a bad command
// line or a missing corpus.
#include <cstdio>
#include <cstring>
#include <string>

#include "swfcorpus/corpus_runner.h"

int main(int argc, char** argv) {
  std::string corpus = PH_SWF_CORPUS_DIR;
  std::string known_file = PH_KNOWN_DIFFERENCES_FILE;
  std::string only;
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--corpus") && i + 1 < argc) corpus = argv[++i];
    else if (!std::strcmp(argv[i], "--known") && i + 1 < argc) known_file = argv[++i];
    else if (!std::strcmp(argv[i], "--only") && i + 1 < argc) only = argv[++i];
    else if (!std::strcmp(argv[i], "--verbose")) verbose = true;
    else {
      std::fprintf(stderr, "usage: swfcorpus [--corpus DIR] [--known FILE] [--only NAME] [--verbose]\n");
      return 2;
    }
  }
  std::vector<swfcorpus::fs::path> folders = swfcorpus::test_folders(corpus);
  if (folders.empty()) {
    std::fprintf(stderr, "swfcorpus: no tests below %s\n", corpus.c_str());
    return 2;
  }
  auto known = swfcorpus::read_known_differences(known_file);
  std::vector<swfcorpus::test_result> results;
  for (const auto& dir : folders) {
    if (!only.empty() && dir.filename() != only) continue;
    swfcorpus::test_result r = swfcorpus::run_test(dir, 1.0);
    bool listed = known.count(r.name) != 0;
    const char* status = r.matched ? (listed ? "MATCHES (listed)" : "ok")
                                   : (listed ? "differs (listed)" : "DIFFERS");
    if (verbose || r.matched == listed || !only.empty()) {
      std::printf("%-50s %s\n", r.name.c_str(), status);
      if (!r.matched && (verbose || !only.empty()))
        std::printf("    %s\n", swfcorpus::first_difference(r.expected, r.actual).c_str());
    }
    if (!only.empty()) {
      std::printf("---- traced:\n%s---- expected:\n%s", r.actual.c_str(), r.expected.c_str());
    }
    results.push_back(r);
  }
  if (!only.empty()) return 0;
  swfcorpus::summary s = swfcorpus::summarize(results, known);
  std::printf("%d of %d tests match; %zu differ without being listed, %zu listed ones now match\n",
              s.matched, s.tests, s.unexpected_mismatches.size(), s.unexpected_matches.size());
  return s.good() ? 0 : 1;
}
