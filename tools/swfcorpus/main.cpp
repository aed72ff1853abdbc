// swfcorpus: runs the ActionScript 1/2 conformance corpus and compares the
// trace output of every test with the reference output.
//
//   swfcorpus [--corpus DIR] [--known FILE] [--only NAME] [--verbose]
//             [--actions] [--write-known FILE]
//
// --actions turns action tracing on and prints the player's log on stderr.
// --only plays one test and prints both outputs; --write-known writes the
// list of the tests that differ now (keeping the reasons the list had).
// Exit code 0 when every test outside the known-differences list matches
// and every listed test still differs, 1 otherwise, 2 for a bad command
// line or a missing corpus.
#include <cstdio>
#include <cstring>
#include <string>

#include "common/ToolOptions.h"
#include "swf/base/trace_flags.h"
#include "swfcorpus/corpus_runner.h"

namespace {

const tool::Info k_info{
    "swfcorpus",
    "usage: swfcorpus [--corpus DIR] [--known FILE] [--only NAME] [--verbose] [--actions]\n"
    "                 [--write-known FILE]\n",
    "Plays every test of the ActionScript corpus and compares its trace output\n"
    "with the reference output.\n"
    "\n"
    "  --corpus DIR         the corpus (default: the one the build found)\n"
    "  --known FILE         the list of known differences, one reason per test\n"
    "  --only NAME          play one test and print both outputs\n"
    "  --verbose            every test with its first difference\n"
    "  --actions            action tracing, the player's log on stderr\n"
    "  --write-known FILE   write the list of the tests that differ now\n"
    "\n"
    "Exit code 0 when every test outside the list matches and every listed one\n"
    "still differs, 1 otherwise, 2 for a bad command line or a missing corpus.\n"};

const tool::Option k_options[] = {{"--corpus", 1},  {"--known", 1},   {"--only", 1},
                                  {"--verbose", 0}, {"--actions", 0}, {"--write-known", 1}};

}  // namespace

int main(int argc, char** argv) {
  if (auto code = tool::handleOptions(k_info, argc, argv, k_options)) return *code;
  std::string corpus = PH_SWF_CORPUS_DIR;
  std::string known_file = PH_KNOWN_DIFFERENCES_FILE;
  std::string only;
  bool verbose = false;
  std::string write_known;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--corpus") && i + 1 < argc) corpus = argv[++i];
    else if (!std::strcmp(argv[i], "--known") && i + 1 < argc) known_file = argv[++i];
    else if (!std::strcmp(argv[i], "--only") && i + 1 < argc) only = argv[++i];
    else if (!std::strcmp(argv[i], "--verbose")) verbose = true;
    else if (!std::strcmp(argv[i], "--actions")) {
      swf::set_verbose_action(true);
      swfcorpus::set_echo_log(true);
    }
    else if (!std::strcmp(argv[i], "--write-known") && i + 1 < argc) write_known = argv[++i];
    else return tool::usageError(k_info, std::string("unexpected ") + argv[i]);
  }
  std::vector<swfcorpus::fs::path> folders = swfcorpus::test_folders(corpus);
  if (folders.empty()) {
    std::fprintf(stderr, "swfcorpus: no tests below %s\n", corpus.c_str());
    return 2;
  }
  // The built-in list lives in the source tree and may be absent; a list
  // named on the command line must be there.
  if (known_file != PH_KNOWN_DIFFERENCES_FILE && !swfcorpus::fs::is_regular_file(known_file)) {
    std::fprintf(stderr, "swfcorpus: cannot read the known differences %s\n", known_file.c_str());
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
  if (!only.empty() && results.empty()) {
    std::fprintf(stderr, "swfcorpus: no test named %s below %s\n", only.c_str(), corpus.c_str());
    return 2;
  }
  if (!only.empty()) return 0;
  if (!write_known.empty()) {
    // Keeps the reasons already written; new entries get a guessed one.
    FILE* out = std::fopen(write_known.c_str(), "w");
    if (!out) {
      std::fprintf(stderr, "swfcorpus: cannot write %s\n", write_known.c_str());
      return 2;
    }
    std::fprintf(out, "# Corpus tests whose trace output does not match, with the reason.\n"
                      "# Regenerate with: swfcorpus --write-known FILE (reasons already here are kept).\n");
    for (const auto& r : results) {
      if (r.matched) continue;
      auto it = known.find(r.name);
      std::string reason = it != known.end() && !it->second.empty()
                               ? it->second
                               : swfcorpus::guess_reason(swfcorpus::fs::path(corpus) / r.name, r);
      std::fprintf(out, "%s  %s\n", r.name.c_str(), reason.c_str());
    }
    std::fclose(out);
  }
  swfcorpus::summary s = swfcorpus::summarize(results, known);
  std::printf("%d of %d tests match; %zu differ without being listed, %zu listed ones now match\n",
              s.matched, s.tests, s.unexpected_mismatches.size(), s.unexpected_matches.size());
  return s.good() ? 0 : 1;
}
