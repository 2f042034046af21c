// SPDX-License-Identifier: GPL-3.0-or-later
#include "merge_command_line.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <string>

#include "fractal.h"
#include "file_error.h"
#include "messages.h"
#include "poster_merge.h"
#include "proven_pass.h"
#include "unproven_report.h"
#include "view_chunk.h"
#include "view_options.h"

namespace {

// Turns the merge command line into one MergeParts call, and what comes back into messages and an
// exit status. Faults and unproven pixels go to stderr and the final status line to stdout, so a
// script can read the result apart from the complaints. Errors thrown by the merge end in status
// 1.
constexpr const char* kDescription =
    "Joins the parts of a PNG poster, rendered by mandel-render ... -o POSTER --part K/N\n"
    "into the folder POSTER.parts, into POSTER: the same file, byte for byte, as the\n"
    "poster rendered in one piece with the same options, and the same status on stdout\n"
    "(\"finished  1024\"). It copies the parts' bytes as they stand, in bounded memory.\n"
    "Where a part's pass faulted, the poster is the one the pass in one piece would have\n"
    "left, from the earliest fault on white, that fault in its view.\n"
    "The parts are left as they are: remove POSTER.parts once the poster is checked (or\n"
    "keep it to merge again).\n"
    "It refuses, writing nothing and leaving an earlier POSTER as it was, a missing or\n"
    "empty folder, missing parts (all of them named), two files of one part, parts of\n"
    "two posters or two splits, a part of another version, and a part cut short or\n"
    "damaged.\n"
    "Exit codes: 0 the poster is written; 1 a refusal, or a poster that cannot be\n"
    "written; 2 a part's pass faulted (the fault and its pixel on stderr, the partial\n"
    "poster written); 3 the parts of a proven poster hold pixels whose counts their\n"
    "passes could not prove (their sum in the status and in the poster's view, the\n"
    "first of them on stderr, as the poster in one piece names them).\n";

}  // namespace

// Expects the arguments already shifted by main, so that argv[0] is the word "merge" and POSTER is
// the first one parsed.
int RunMerge(int argc, char** argv) {
  CLI::App app(kDescription, "mandel-render merge");
  std::string poster;
  app.add_option("POSTER", poster, "the poster to write; its parts are in POSTER.parts")
      ->required()
      ->type_name("POSTER");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // CLI11 reports --help by throwing too, with exit code 0; app.exit prints the text and returns
    // that code.
    if (error.get_exit_code() == 0) return app.exit(error);  // --help
    return ReportMistake(app, error, argc, argv);
  }
  try {
    const MergeOutcome outcome = MergeParts(poster);
    // Both reports come before any return, so a poster with a fault and unproven pixels has both
    // named although its status is 2.
    if (outcome.fault) Say(Describe(*outcome.fault, outcome.supersample) + ": the pass stopped there");
    if (outcome.unproven > 0) Say(UnprovenReport(outcome.unproven, outcome.named, outcome.supersample));
    // Returns ahead of the status line: after a fault nothing is printed on stdout.
    if (outcome.fault) return 2;
    if (outcome.proven) {
      std::cout << mandel::deep::ProvenStatus(outcome.largest, outcome.unproven) << '\n';
    } else {
      // The count is padded to five characters: 1024 gives "finished  1024", with two spaces.
      std::cout << "finished " << mandel::FormatCount(static_cast<std::int32_t>(outcome.largest), 5) << '\n';
    }
    return outcome.unproven > 0 ? 3 : 0;
  } catch (const PictureFileError& error) {
    Say(error.what());
    return 1;
  } catch (const ViewChunkError& error) {
    Say(poster + ": " + error.what());
    return 1;
  }
}
