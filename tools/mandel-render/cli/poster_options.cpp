// SPDX-License-Identifier: GPL-3.0-or-later
#include "poster_options.h"

#include <CLI/CLI.hpp>

#include "location_file.h"
#include "messages.h"
#include "poster_part.h"
#include "poster_shape.h"
#include "proven_options.h"
#include "view_options.h"
#include "view_texts.h"

namespace {

// Reads the poster command line into PosterOptions in two stages. While CLI11 parses, the
// callbacks only store values and check what each option can tell by itself. After that the poster
// or location named is read, the precision is chosen, the given values are combined with what was
// read, and the rules that join several options are checked, since they need the finished view.
// Mistakes in both stages arrive at one handler, which turns them into an exit status.
constexpr const char* kDescription =
    "Renders one view of the Mandelbrot set headless, with the window's render pass.\n"
    "Reals are read as the window writes them, with a decimal comma or point\n"
    "(\"-0,1422764227642276\", \" 1,00000000000E-0007\"), or as hex floats (0x1p-7). With\n"
    "the texts of the window's X, Y, Seitenlänge and Iterationstiefe, its colours and\n"
    "precision, and its drawing area's size as W and H, the picture is the window's.\n"
    "In --precision proven (deep views: centres and pixel sizes of any number of digits,\n"
    "pixel sizes down to 1e-10000, depths up to 100000000) every count is that of the\n"
    "exact iteration at the exact sample point, proved; a pixel the pass cannot prove is\n"
    "painted with its best count and reported.\n"
    "Exit codes: 0 the pass finished (status text on stdout); 1 a mistake on the\n"
    "command line, a poster (--from, --info) or location (--location) that cannot be\n"
    "read or an output file that cannot be written; 2 an arithmetic fault ended the pass\n"
    "(its description and the pixel where the pass stopped on stderr, the partial\n"
    "picture still written, the fault recorded in a PNG's view); 3 a proven pass\n"
    "finished with pixels whose counts it could not prove (how many in the status, the\n"
    "first of them on stderr, their number in a PNG's view; 2 where a fault also ended\n"
    "it);\n"
    "130 or 143 after Ctrl-C or SIGTERM, with no half-written file left behind.\n"
    "Every line on stderr begins with \"mandel-render: \". On a terminal a progress line\n"
    "shows the rows done and the time left, the rows weighed by what a sample of them\n"
    "costs.\n";

// What a proven view's poster cannot hold.
void CheckProvenView(const PosterOptions& options) {
  // Needs options.view.proven to be set, as it is dereferenced here unchecked, and the pixel
  // options already combined into the view.
  const PosterView& view = options.view;
  const std::uint32_t depth = view.proven->depth;
  // A 16-bit sample holds at most 65535, so a view of depth 70000 could have counts that do not
  // fit.
  if (view.counts && depth > kMaxShallowDepth) {
    Refuse("--counts", "the counts are of 16 bits: not beside a depth above " + std::to_string(kMaxShallowDepth) +
                           " (the view's is " + std::to_string(depth) + ")");
  }
  // The limit applies to the spacing of samples, not of pixels: a pixel size of exactly 10^-10000
  // passes alone, but with 2 samples a side each sample is half as wide and is refused.
  if (view.supersample > 1 && !WithinProvenDepth(SampleViewOf(view).pixelSize)) {
    Refuse("--supersample", std::to_string(view.supersample) +
                                " samples a side give a sample pixel size below 10^-10000, the deepest of a "
                                "proven view");
  }
  // The chunk is formatted only to see whether it throws, and the result is dropped. Asking now
  // refuses the view before any row is computed, not after a long pass.
  if (!options.output.empty() && options.format == PictureFormat::Png) {
    try {
      FormatViewChunk(view);
    } catch (const ViewChunkError& error) {
      Refuse("--output", std::string("the view cannot be written into a poster: ") + error.what());
    }
  }
}

}  // namespace

// Returns nothing when the caller should go on with options, or the exit status with which the
// process should end at once, its message already printed. The callbacks capture these locals by
// reference, so they must live until parse has returned.
std::optional<int> ReadCommandLine(int argc, char** argv, PosterOptions& options) {
  GivenView given;
  GivenPixels pixels;
  std::optional<std::string> from, location;

  CLI::App app(kDescription, "mandel-render");
  app.footer("Zoom films: mandel-render film --help. Parts joined into a poster:\n"
             "mandel-render merge --help. A minibrot's nucleus near a view, proved:\n"
             "mandel-render find --help.");
  app.set_version_flag("--version", std::string("mandel-render ") + ProgramVersion());
  AddViewOptions(app, given);
  AddPixelOptions(app, pixels, true);
  // The callback keeps the name alone. The file is opened after the parse, so --help or a mistake
  // in another option is answered without touching it.
  CLI::Option* fromOption = AddOption(
      app, "--from", "POSTER",
      "render the view of a PNG poster that mandel-render wrote, with its samples, bit\n"
      "depth or counts; the options above, given beside it, override its values. A new\n"
      "--width alone keeps the side length: the picture covers the same part of the\n"
      "plane with more pixels; --supersample 4 beside it is the same view, smoother. A\n"
      "shallow poster read in --precision proven is taken at its exact values; a proven\n"
      "one read in a shallow precision has its texts read as the command line reads them",
      [&](const std::string& v) { from = v; });
  CLI::Option* locationOption = AddLocationOption(
      app,
      "the view of a deep-zoom location file (Kalles Fraktaler's .kfr): its centre Re +\n"
      "Im i exactly (the picture is KF's upside down: row 0 has the least imaginary\n"
      "part), the pixel size 4 / (Zoom x H), and its Iterations as the depth where --depth\n"
      "is not given; --width and --height are required. In --precision proven unless a\n"
      "precision is given",
      location);
  // Guarantees that at most one of poster and place is set below; the choice of precision and the
  // combining never have to rank the two.
  locationOption->excludes(fromOption);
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
              // The format follows from the file's ending and is stored together with the name.
              // Without -o the format says nothing, which is why later checks test the output name
              // first.
              const std::optional<PictureFormat> format = FormatOfFile(v);
              // Refuse must not return here: the format is dereferenced two lines on.
              if (!format) Refuse("--output", Quoted(v) + " ends in neither .png nor .ppm");
              options.output = v;
              options.format = *format;
            });
  // Kept optional and turned into 0 after the parse when not given; main then replaces 0 by the
  // default worker count.
  std::optional<unsigned> threads;
  AddInteger(app, "--threads", "T",
             "threads that compute rows, the calling thread among them; 0, the default, is\n"
             "one per CPU the process may use (its affinity mask, lowered by a cgroup v2 CPU\n"
             "quota)",
             0, kMaxThreads, threads);
  AddOption(app, "--pass", "PASS",
            "shipped (default) or reference: the straight single-thread pass with the plain\n"
            "kernel, the yardstick for timings (ignores --threads); the picture is the same.\n"
            "In --precision proven, reference counts every pixel by balls alone (on --threads):\n"
            "the built-in check, the same picture where every pixel is proven",
            [&](const std::string& v) {
              // The flag is set before the value is judged, which does no harm as any other word
              // than the two is refused.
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
        // For "3/4" the slash is at 1, N is read as 4 from behind it and K as 3 from before it.
        const std::size_t slash = v.find('/');
        if (slash == std::string::npos) Refuse("--part", Quoted(v) + " is not K/N");
        // N is at least 1, so parts above 0 marks that --part was given; main relies on this to
        // render a part, even for 0/1.
        options.parts = static_cast<std::int32_t>(ReadInteger("--part", v.substr(slash + 1), 1, kMaxParts));
        options.part = static_cast<std::int32_t>(ReadInteger("--part", v.substr(0, slash), 0, kMaxParts));
        // ReadInteger checks K against the fixed maximum alone, so its relation to N is tested
        // here: 3/4 passes, 4/4 is refused.
        if (options.part >= options.parts) Refuse("--part", Quoted(v) + ": K is to be from 0 to N-1");
      });
  app.add_flag("--timing", options.timing,
               "print the render pass's own wall time on stderr (\"mandel-render: pass N us\"),\n"
               "without the process's start and the progress line's sample: what benchmarks\n"
               "compare (with an output file, the rows go into it during the pass); and with\n"
               "an output file the time from the pass's end until the file was complete\n"
               "(\"mandel-render: write N us\"); of a proven pass also its reference orbit's\n"
               "time (\"mandel-render: reference N us\") and the rounds of its fast path and\n"
               "of its balls (\"mandel-render: rounds N fast, M in balls\")");

  try {
    app.parse(argc, argv);
    options.threads = threads.value_or(0);
    // --info stands alone. Every other option that was given is a mistake, reported under its own
    // name, and the view is left unset because main prints the information and renders nothing.
    if (info->count() > 0) {
      for (const CLI::Option* option : app.get_options()) {
        if (option != info && option->count() > 0) {
          throw CLI::ExcludesError("--info", option->get_name());
        }
      }
      return std::nullopt;
    }
    // Read before the precision is chosen, since a proven poster can decide it. A file that cannot
    // be read ends with status 1 and its own message, not as a mistake in the command line's form.
    std::optional<PosterView> poster;
    if (from) {
      try {
        poster = ReadViewChunk(*from);
      } catch (const PictureFileError& error) {
        Say(error.what());
        return 1;
      }
    }
    std::optional<Location> place;
    if (location) {
      try {
        place = ReadLocation(*location);
      } catch (const LocationError& error) {
        Say(error.what());
        return 1;
      }
    }
    // The precision given, else a proven poster's or a location's, else a shallow one.
    const bool proven = given.proven || (!given.mode && ((poster && poster->proven) || place));
    // A precision given wins: a proven poster beside a shallow --precision takes the other branch,
    // and a shallow poster beside --precision proven takes this one.
    if (proven) {
      options.view = CombineProven(given, poster, place);
    } else {
      // The reals stay texts until the precision is known; only a shallow view has them read this
      // way. It must come before Combine, which takes the request from given.
      ReadShallowTexts(given);
      if (place) GiveLocation(*place, given);
      std::optional<PosterView> shallow = poster;
      // Combine works on shallow views, so a proven poster is converted first. The original stays
      // in poster, as CombinePixels still reads it.
      if (poster && poster->proven) shallow = ShallowPoster(*poster, given);
      options.view.request = Combine(given, shallow);
    }
    // Has to follow both branches: the proven one assigns the whole view and would overwrite
    // samples, bit depth and counts set earlier. CheckProvenView needs those values and so comes
    // after.
    CombinePixels(pixels, poster, options.view);
    if (options.view.proven) CheckProvenView(options);
    // Counts without an output file are allowed, as only the status is printed then.
    if (options.view.counts && !options.output.empty() && options.format != PictureFormat::Png) {
      Refuse("--counts", "the counts are written as a 16-bit grey PNG: -o FILE.png");
    }
    // An empty name is refused as well, because the folder of the parts is named after the poster.
    if (part->count() > 0 && (options.output.empty() || options.format != PictureFormat::Png)) {
      Refuse("--part", "parts are of a PNG poster: give its name with -o POSTER.png");
    }
    if (part->count() > 0 && options.reference) Refuse("--part", "not beside --pass reference");
    // Checked on the combined view, so a size taken from --from is held to the limit like one
    // typed in. The limit is on the drawing area, whose picture is one pixel larger each way;
    // hence the + 1 in the message.
    const mandel::AreaGeometry& area = options.view.request.Area;
    if (!options.output.empty() && options.format == PictureFormat::Ppm &&
        std::max(area.Width, area.Height) > kMaxPpmAreaSide) {
      Refuse("--output", "a PPM picture has at most " + std::to_string(kMaxPpmAreaSide + 1) +
                             " pixels a side (a drawing area of " +
                             std::to_string(kMaxPpmAreaSide) + "); a PNG takes up to " +
                             std::to_string(kMaxAreaSide + 1));
    }
  } catch (const CLI::ParseError& error) {
    // Help and version requests are thrown like errors but carry exit code 0; CLI11 prints them
    // and the process ends in success.
    if (error.get_exit_code() == 0) return app.exit(error);  // --help, --version
    return ReportMistake(app, error, argc, argv);
  }
  return std::nullopt;
}
