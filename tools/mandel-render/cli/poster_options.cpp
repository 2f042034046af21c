// SPDX-License-Identifier: GPL-3.0-or-later
#include "poster_options.h"

#include <CLI/CLI.hpp>

#include "messages.h"
#include "poster_part.h"
#include "view_options.h"
#include "view_texts.h"

namespace {

constexpr const char* kDescription =
    "Renders one view of the Mandelbrot set headless, with the window's render pass.\n"
    "Reals are read as the window writes them, with a decimal comma or point\n"
    "(\"-0,1422764227642276\", \" 1,00000000000E-0007\"), or as hex floats (0x1p-7). With\n"
    "the texts of the window's X, Y, Seitenlänge and Iterationstiefe, its colours and\n"
    "precision, and its drawing area's size as W and H, the picture is the window's.\n"
    "Exit codes: 0 the pass finished (status text on stdout); 1 a mistake on the\n"
    "command line, a poster (--from, --info) that cannot be read or an output file\n"
    "that cannot be written; 2 an arithmetic fault ended the pass (its description and\n"
    "the pixel where the pass stopped on stderr, the partial picture still written, the\n"
    "fault recorded in a PNG's view);\n"
    "130 or 143 after Ctrl-C or SIGTERM, with no half-written file left behind.\n"
    "Every line on stderr begins with \"mandel-render: \". On a terminal a progress line\n"
    "shows the rows done and the time left, the rows weighed by what a sample of them\n"
    "costs.\n";

}  // namespace

std::optional<int> ReadCommandLine(int argc, char** argv, PosterOptions& options) {
  GivenView given;
  GivenPixels pixels;
  std::optional<std::string> from;

  CLI::App app(kDescription, "mandel-render");
  app.footer("Zoom films: mandel-render film --help. Parts joined into a poster:\n"
             "mandel-render merge --help. A minibrot's nucleus near a view, proved:\n"
             "mandel-render find --help.");
  app.set_version_flag("--version", std::string("mandel-render ") + ProgramVersion());
  AddViewOptions(app, given);
  AddPixelOptions(app, pixels, true);
  AddOption(app, "--from", "POSTER",
            "render the view of a PNG poster that mandel-render wrote, with its samples, bit\n"
            "depth or counts; the options above, given beside it, override its values. A new\n"
            "--width alone keeps the side length: the picture covers the same part of the\n"
            "plane with more pixels; --supersample 4 beside it is the same view, smoother",
            [&](const std::string& v) { from = v; });
  CLI::Option* info =
      AddOption(app, "--info", "POSTER",
                "print the view of a PNG poster: the texts of the window's fields (to be typed\n"
                "into them) and the exact command line that renders it; renders nothing",
                [&](const std::string& v) { options.info = v; });
  AddOption(app, "-o,--output", "FILE",
            "the picture as FILE.png or FILE.ppm (binary P6, at most 16384 pixels a side);\n"
            "without it only the status is printed. A PNG carries its view in a text chunk\n"
            "(see --info). The file is written as the rows are computed, in bounded memory\n"
            "whatever its size, under a temporary name renamed when complete",
            [&](const std::string& v) {
              const std::optional<PictureFormat> format = FormatOfFile(v);
              if (!format) Refuse("--output", Quoted(v) + " ends in neither .png nor .ppm");
              options.output = v;
              options.format = *format;
            });
  std::optional<unsigned> threads;
  AddInteger(app, "--threads", "T",
             "threads that compute rows, the calling thread among them; 0, the default, is\n"
             "one per CPU the process may use (its affinity mask, lowered by a cgroup v2 CPU\n"
             "quota)",
             0, kMaxThreads, threads);
  AddOption(app, "--pass", "PASS",
            "shipped (default) or reference: the straight single-thread pass with the plain\n"
            "kernel, the yardstick for timings (ignores --threads); the picture is the same",
            [&](const std::string& v) {
              options.reference = v == "reference";
              if (!options.reference && v != "shipped") {
                Refuse("--pass", Quoted(v) + " is neither shipped nor reference");
              }
            });

  CLI::Option* part = AddOption(
      app, "--part", "K/N",
      "render part K of N of the PNG poster of -o (K from 0 to N-1, N up to " +
          std::to_string(kMaxParts) + ") into\n"
          "the folder OUTPUT.parts beside it, to be joined by mandel-render merge OUTPUT: the\n"
          "parts may run one after another or at once, on any machines that see the folder\n"
          "(a Slurm job array: --part $SLURM_ARRAY_TASK_ID/$SLURM_ARRAY_TASK_COUNT). The\n"
          "split depends on the view and N alone; each part takes every N-th band of rows\n"
          "(a band with its mirror band), so that costly regions are shared evenly, and\n"
          "every count is computed once in all. A complete part of the same poster already\n"
          "there is kept",
      [&](const std::string& v) {
        const std::size_t slash = v.find('/');
        if (slash == std::string::npos) Refuse("--part", Quoted(v) + " is not K/N");
        options.parts = static_cast<std::int32_t>(ReadInteger("--part", v.substr(slash + 1), 1, kMaxParts));
        options.part = static_cast<std::int32_t>(ReadInteger("--part", v.substr(0, slash), 0, kMaxParts));
        if (options.part >= options.parts) Refuse("--part", Quoted(v) + ": K is to be from 0 to N-1");
      });
  app.add_flag("--timing", options.timing,
               "print the render pass's own wall time on stderr (\"mandel-render: pass N us\"),\n"
               "without the process's start and the progress line's sample: what benchmarks\n"
               "compare (with an output file, the rows go into it during the pass); and with\n"
               "an output file the time from the pass's end until the file was complete\n"
               "(\"mandel-render: write N us\")");

  try {
    app.parse(argc, argv);
    options.threads = threads.value_or(0);
    if (info->count() > 0) {
      for (const CLI::Option* option : app.get_options()) {
        if (option != info && option->count() > 0) {
          throw CLI::ExcludesError("--info", option->get_name());
        }
      }
      return std::nullopt;
    }
    std::optional<PosterView> poster;
    if (from) {
      try {
        poster = ReadViewChunk(*from);
      } catch (const PictureFileError& error) {
        Say(error.what());
        return 1;
      }
    }
    options.view.request = Combine(given, poster);
    CombinePixels(pixels, poster, options.view);
    if (options.view.counts && !options.output.empty() && options.format != PictureFormat::Png) {
      Refuse("--counts", "the counts are written as a 16-bit grey PNG: -o FILE.png");
    }
    if (part->count() > 0 && (options.output.empty() || options.format != PictureFormat::Png)) {
      Refuse("--part", "parts are of a PNG poster: give its name with -o POSTER.png");
    }
    if (part->count() > 0 && options.reference) Refuse("--part", "not beside --pass reference");
    const mandel::AreaGeometry& area = options.view.request.Area;
    if (!options.output.empty() && options.format == PictureFormat::Ppm &&
        std::max(area.Width, area.Height) > kMaxPpmAreaSide) {
      Refuse("--output", "a PPM picture has at most " + std::to_string(kMaxPpmAreaSide + 1) +
                             " pixels a side (a drawing area of " +
                             std::to_string(kMaxPpmAreaSide) + "); a PNG takes up to " +
                             std::to_string(kMaxAreaSide + 1));
    }
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) return app.exit(error);  // --help, --version
    return ReportMistake(app, error, argc, argv);
  }
  return std::nullopt;
}
