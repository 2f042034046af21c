// SPDX-License-Identifier: GPL-3.0-or-later
#include "film_command_line.h"

#include <CLI/CLI.hpp>

#include <cmath>

#include "exact_double.h"
#include "film.h"
#include "film_frames.h"
#include "film_video.h"
#include "location_file.h"
#include "messages.h"
#include "picture_file.h"
#include "poster_shape.h"
#include "proven_film_path.h"
#include "proven_options.h"
#include "start_view.h"
#include "view.h"
#include "view_options.h"
#include "view_texts.h"

namespace {

// What --help says before the options; the start view's texts are the window's own.
std::string Description() {
  using namespace mandel;
  // The leading std::string makes every + below join strings, which two bare literals cannot do.
  // The formulas and exit codes in this text are promises to the user, so a change to the path,
  // the size rules or the return values has to be repeated here.
  return std::string(
             "Renders a zoom film: its frames as PNG posters frame-00000.png, frame-00001.png, ...\n"
             "in FOLDER, from the start view into the end view, and optionally the video.\n"
             "The end view is given as for a poster (the texts of the window's X, Y, Seitenlänge\n"
             "and Iterationstiefe) or by a poster (--to); the start view by a poster (--from) or,\n"
             "without one, the window's start view (X ") +
         kStartCenterXText + ", Y " + kStartCenterYText + ", Seitenlänge " + kStartSideLengthText +
         " over the width,\nIterationstiefe " + kStartDepthText +
         "). Colours and precision come from the options, then the end poster,\n"
         "then the window's. The start and end pixel sizes have the same sign (a negative one\n"
         "turns the picture by half a turn).\n" +
         "The path: the first frame is the start view and the last frame the end view, exactly\n"
         "(a film of one frame is the end view alone); the pixel size changes by the same\n"
         "factor from every frame to the next, the picture zooming about one fixed point of\n"
         "the screen, so that the end's centre moves straight to the middle (with equal pixel\n"
         "sizes the film pans at a constant speed). Frame i of N has the depth\n"
         "D0 + (D1 - D0) * i / (N - 1), rounded to the nearest whole number, a half away from\n"
         "the start's depth D0 (D1: the end's): with the constant zoom factor the depth grows\n"
         "by the same amount for every doubling of the zoom. The views are computed with\n"
         "correctly rounded operations only: any x86-64 machine renders the same frames.\n"
         "Deep films: with --precision proven (or a proven poster or --location as the end)\n"
         "the start and end views are exact, as a proven poster reads them (down to pixel\n"
         "sizes of 1e-10000, depths up to 100000000; the window's start view at its doubles'\n"
         "exact values), and every frame is a proven poster, its counts proved. Without\n"
         "--precision the end decides: a shallow start poster is read exactly into a proven\n"
         "film, a proven one before a shallow end is refused. Frame i's pixel size is\n"
         "p0 * 2^(t * log2(p1 / p0)), t = i / (N - 1), by MPFR, each operation correctly\n"
         "rounded to P bits (P: 64 plus the bits below 1 of the smaller pixel size), its\n"
         "centre c1 + (c0 - c1) * (p_i - p1) / (p0 - p1) formed exactly and rounded once to P\n"
         "bits; a number the same at both ends stays that number. MPFR's results are the same\n"
         "on every machine and in every version of it. The frames share one reference orbit,\n"
         "at the end view's centre, for the film's largest depth, computed once a run before\n"
         "its first frame (none where every frame is kept); its time is in --timing.\n"
         "A run keeps the frames already in FOLDER that are complete and of the same film\n"
         "(each names its film in its view chunk) and renders the others; each is written\n"
         "under a temporary name and renamed when complete. --range and --shard split a film\n"
         "between runs that may go on at once, on any machines, into one folder: a Slurm job\n"
         "array runs --shard $SLURM_ARRAY_TASK_ID/$SLURM_ARRAY_TASK_COUNT; afterwards the\n"
         "same film with --video keeps every frame and only encodes.\n"
         "The video is H.264 in yuv420p by Debian's ffmpeg; a frame of an odd width or height\n"
         "loses its last column or row to it.\n"
         "Exit codes: 0 every frame of the run is there; 1 a mistake on the command line, a\n"
         "file that cannot be written or read, no video made; 2 an arithmetic fault ended the\n"
         "pass of a frame (written with its partial picture and the fault in its view chunk,\n"
         "named on stderr), also of a frame kept from an earlier run; 3 (where no pass\n"
         "faulted) a frame of a proven film has pixels whose counts the pass could not prove\n"
         "(each such frame named on stderr with their number, then how many in all), also a\n"
         "kept frame.\n";
}

// A poster's view, or the exit code 1 after a message naming the file.
std::optional<PosterView> ReadPoster(const std::string& path) {
  try {
    return ReadViewChunk(path);
  } catch (const PictureFileError& error) {
    // The message is complete here. The caller turns the empty result into exit code 1 and returns
    // at once, so an unreadable poster does not pass through ReportMistake as a slip in the
    // options does.
    Say(error.what());
    return std::nullopt;
  }
}

// "A-B": two whole numbers A <= B of the film.
void ReadRange(const std::string& text, FilmOptions& options) {
  // The first dash is the separator, so "10-20" splits into "10" and "20", while "5--3" leaves
  // "-3" as the end, which lies below the lower bound 0.
  const std::size_t dash = text.find('-');
  if (dash == std::string::npos) Refuse("--range", Quoted(text) + " is not A-B");
  // The bound is the last index of the longest film allowed, not of this one: --frames may follow
  // --range on the command line, or the count may come from --seconds. ReadFilmCommandLine
  // compares with the real count after parsing.
  const long last = mandel::kMaxFilmFrames - 1;
  options.first = static_cast<std::int32_t>(ReadInteger("--range", text.substr(0, dash), 0, last));
  options.last = static_cast<std::int32_t>(ReadInteger("--range", text.substr(dash + 1), 0, last));
  // Equal ends pass: "7-7" is a run of the single frame 7.
  if (options.first > options.last) Refuse("--range", Quoted(text) + " ends before it begins");
}

// "K/N": the share K of N, K from 0 to N-1.
void ReadShard(const std::string& text, FilmOptions& options) {
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos) Refuse("--shard", Quoted(text) + " is not K/N");
  const long most = mandel::kMaxFilmFrames;
  // N is read with a lower bound of 1, so a share modulo N never divides by 0. K's own bound is
  // loose, and the comparison below tightens it: of "3/4" and "4/4" the first is the last share
  // and the second is refused.
  options.shards = static_cast<std::int32_t>(ReadInteger("--shard", text.substr(slash + 1), 1, most));
  options.shard = static_cast<std::int32_t>(ReadInteger("--shard", text.substr(0, slash), 0, most));
  if (options.shard >= options.shards) {
    Refuse("--shard", Quoted(text) + ": K is to be from 0 to N-1");
  }
}

// A positive real of at most `most`, for --seconds and --fps.
long double ReadPositive(const std::string& option, const std::string& text, long double most) {
  const long double value = ReadReal(option, text);
  // Written as a negated test so that a NaN, for which both comparisons are false, is refused too;
  // `value <= 0 || value > most` would let it through.
  if (!(value > 0 && value <= most)) {
    Refuse(option, Quoted(text) + " is not a number above 0 and up to " +
                       std::to_string(static_cast<long>(most)));
  }
  // Reached with a finite value above 0, which the frame count in ReadFilmCommandLine relies on
  // when it multiplies seconds by frames per second.
  return value;
}

// The window's start view over a drawing area `width` pixels wide.
mandel::FilmView WindowStartView(std::int32_t width) {
  // The width is the one number here that the user can change, the side length being a constant,
  // so an arithmetic fault in the division is reported as a mistake of --width.
  try {
    return {mandel::kStartCenterX, mandel::kStartCenterY,
            mandel::PixelSizeForSide(mandel::kStartSideLength, width), mandel::kStartDepth};
  } catch (const mandel::ArithmeticFault& fault) {
    Refuse("--width", "the window's start view has no pixel size over a width of " +
                          std::to_string(width) + ": " + fault.what());
  }
}

// Takes from a request the four numbers a film's path is made of; size, colours and precision stay
// behind in options.look. The braces fill FilmView by position, so the order centre x, centre y,
// pixel size, depth has to be kept.
mandel::FilmView ViewOf(const mandel::RenderRequest& r) {
  return {r.CenterX, r.CenterY, r.PixelSize, r.MaxIter};
}

// The views of the film, the start and end posters and the location read, where the
// precision is shallow: a proven poster's texts read as the command line reads them.
void ShallowEnds(GivenView& given, const std::optional<PosterView>& end, const std::optional<PosterView>& start,
                 const std::optional<Location>& place, FilmOptions& options) {
  // The texts and then the location go into `given` before Combine reads it, so this step and the
  // next have to stay above that call.
  ReadShallowTexts(given);
  if (place) GiveLocation(*place, given);
  // Works on a copy, since `end` is const and only a proven poster needs its texts read anew; a
  // shallow one goes into Combine as it is.
  std::optional<PosterView> shallowEnd = end;
  if (end && end->proven) shallowEnd = ShallowPoster(*end, given, "--to");
  // The end view's request becomes the look of the whole film, and the end of the path is cut out
  // of it. The start poster below contributes its view and nothing else.
  options.look = Combine(given, shallowEnd, "--to");
  options.end = ViewOf(options.look);
  if (start) {
    // The start poster's view over the film's size, covering the same part of the plane.
    GivenView size;
    // Just the size is handed over. The centre, pixel size and depth in `given` describe the end
    // view, and passing `given` itself would lay them over the start poster's. With a start poster
    // both sides are set by now, because ReadFilmCommandLine fills them from the posters where the
    // options leave them out.
    size.width = given.width;
    size.height = given.height;
    std::optional<PosterView> shallowStart = start;
    if (start->proven) shallowStart = ShallowPoster(*start, size);
    options.start = ViewOf(Combine(size, shallowStart));
  } else {
    // The width comes from the combined end view, so this can run only after options.look is set.
    options.start = WindowStartView(options.look.Area.Width);
  }
  // Both ends have to be in place before this test. The exception is a CLI::ParseError, so the
  // handler at the end of ReadFilmCommandLine reports it like a wrong option.
  if (const std::optional<std::string> why = mandel::WhyNoFilm(options.start, options.end)) {
    throw CLI::ValidationError("film", *why);
  }
}

// The same where the film is proven: every view exact, a shallow poster's doubles the
// exact values they are, the window's start view that of its doubles.
void ProvenEnds(const GivenView& given, const std::optional<PosterView>& end, const std::optional<PosterView>& start,
                const std::optional<Location>& place, FilmOptions& options) {
  // The location is passed on as an argument instead of being written into `given`, which stays
  // const here. The dereferences of `proven` in this function count on CombineProven filling in
  // the exact numbers of the view it returns.
  const PosterView last = CombineProven(given, end, place);
  options.look = last.request;
  // The start is left empty for the moment; each of the two branches below fills it before
  // WhyNoProvenFilm looks at it.
  ProvenFilmEnds ends{{}, *last.proven};
  if (start) {
    GivenView size;
    size.width = given.width;
    size.height = given.height;
    ends.start = *CombineProven(size, start, std::nullopt).proven;
  } else {
    // A finite double is a whole number times a power of two, so it becomes a fraction without
    // rounding: the double written 0.1 turns into 3602879701896397/36028797018963968, not 1/10.
    // The depth is a whole number already and is copied.
    const mandel::FilmView window = WindowStartView(options.look.Area.Width);
    ends.start = {RationalOfDouble(window.CenterX), RationalOfDouble(window.CenterY),
                  RationalOfDouble(window.PixelSize), window.Depth};
  }
  if (const std::optional<std::string> why = WhyNoProvenFilm(ends.start, ends.end)) {
    throw CLI::ValidationError("film", *why);
  }
  // Set last, after the checks, because a value here is what marks the film as proven:
  // ReadFilmCommandLine tests it to decide whether CheckProvenFilm runs.
  options.proven = std::move(ends);
}

// What a proven film's frames cannot hold: a sample pixel size below 10^-10000 at either
// end, a view too long for a poster's chunk. The middle frame nearest the deeper end has
// the longest numbers (P bits below a pixel size near the deepest): the frame before the
// last of a zoom in, frame 1 of a zoom out; a film into a view near 10^-10000 with a
// coordinate near 0 (10^-5000) passes the chunk's limit.
void CheckProvenFilm(const FilmOptions& options) {
  // Supersampling divides a pixel into finer samples, so an end that is within the limit by itself
  // can still fail: 2e-10000 with 4 samples a side gives 5e-10001, while 4e-10000 gives 1e-10000
  // exactly. The loop goes over pointers to spare copies of the long numbers.
  for (const ProvenNumbers* end : {&options.proven->start, &options.proven->end}) {
    if (!WithinProvenDepth(end->pixelSize / mandel::deep::Rational(options.supersample))) {
      Refuse("--supersample", std::to_string(options.supersample) +
                                  " samples a side give a sample pixel size below 10^-10000, the deepest of a "
                                  "proven view");
    }
  }
  // Made once for all the trial frames, from the whole of `options`; the ends, look, frame count,
  // samples and bit depth therefore have to be final before this function is called.
  const std::string fingerprint = FilmFingerprint(options);
  const std::int32_t last = options.frames - 1;
  // The clamps keep the indices inside short films: 300 frames give 0, 1, 298 and 299, two give 0,
  // 1, 0 and 1, and a single frame gives 0 four times, which merely repeats the test.
  for (const std::int32_t i : {std::int32_t{0}, std::min(1, last), std::max(last - 1, 0), last}) {
    try {
      // The formatted text is thrown away; what counts is whether formatting throws. A view too
      // long for its chunk is thus found while the command line is read, before RunFilm starts on
      // the first frame.
      FormatViewChunk(FrameView(options, i, fingerprint));
    } catch (const ViewChunkError& error) {
      Refuse("film", "frame " + std::to_string(i) + "'s view cannot be written into its poster: " + error.what());
    }
  }
}

}  // namespace

// The steps build on each other: parse the options, read the posters and the location, settle the
// size, then the precision, then both ends, then samples and bit depth, and last the frame count
// with the checks that need it. Moving one up can make it read a value that is not there yet.
std::optional<int> ReadFilmCommandLine(int argc, char** argv, FilmOptions& options) {
  // The option callbacks below write into these locals by reference while app.parse runs, so they
  // are declared before the app and have to live as long as the parsing does.
  GivenView given;
  GivenPixels pixels;
  std::optional<std::string> from, to, location;
  std::optional<std::int32_t> frames;
  std::optional<long double> seconds;
  std::optional<unsigned> threads;

  CLI::App app(Description(), "mandel-render film");
  AddViewOptions(app, given);
  AddPixelOptions(app, pixels, false);
  AddOption(app, "--from", "POSTER", "the start view: that of a PNG poster mandel-render wrote",
            [&](const std::string& v) { from = v; });
  CLI::Option* toOption = AddOption(
      app, "--to", "POSTER",
      "the end view, colours, precision, samples and bit depth: those of a PNG poster;\n"
      "the options above, given beside it, override its values",
      [&](const std::string& v) { to = v; });
  CLI::Option* locationOption = AddLocationOption(
      app,
      "the end view of a deep-zoom location file (Kalles Fraktaler's .kfr), as a poster\n"
      "reads it: its centre exactly, the pixel size 4 / (Zoom x H), its Iterations as the\n"
      "depth where --depth is not given; --width and --height are required (or those of\n"
      "--from). In --precision proven unless a precision is given",
      location);
  // Both options name an end view, so CLI11 refuses them together; further down at most one of
  // `end` and `place` has a value.
  locationOption->excludes(toOption);
  CLI::Option* framesOption = AddInteger(app, "--frames", "N", "the number of frames", 1,
                                         mandel::kMaxFilmFrames, frames);
  // The callback stores just the length. The product with the frame rate waits until parsing is
  // over, since --fps may stand after --seconds.
  CLI::Option* secondsOption =
      AddOption(app, "--seconds", "S", "the film's length: S * F frames (rounded), with --fps",
                [&](const std::string& v) { seconds = ReadPositive("--seconds", v, 86400); });
  // Each of the two settles the number of frames, so they cannot be combined; that at least one is
  // there is tested by hand after parsing.
  secondsOption->excludes(framesOption);
  AddOption(app, "--fps", "F", "frames per second of the video (default 30)", [&](const std::string& v) {
    options.fps = ReadPositive("--fps", v, 1000);
  });
  AddInteger(app, "--threads", "T",
             "threads that compute rows, the calling thread among them; 0, the default, is\n"
             "one per CPU the process may use (its affinity mask, lowered by a cgroup v2 CPU\n"
             "quota)",
             0, kMaxThreads, threads);
  AddOption(app, "-o,--output", "FOLDER", "the folder of the frames, made if missing",
            [&](const std::string& v) { options.folder = v; })
      ->required();
  // The option's handle is kept for two later uses: to exclude --video, and to ask whether a range
  // was given at all.
  CLI::Option* range = AddOption(app, "--range", "A-B",
                                 "render only frames A to B (counted from 0, both included)",
                                 [&](const std::string& v) { ReadRange(v, options); });
  CLI::Option* shard = AddOption(
      app, "--shard", "K/N",
      "render only the frames whose index is K modulo N (K from 0 to N-1), within the\n"
      "range if one is given",
      [&](const std::string& v) { ReadShard(v, options); });
  app.add_flag("--list", options.list,
               "print the view of every frame of the run as the command line that renders it\n"
               "as a poster, a line each (of a proven film in --precision proven, with the\n"
               "frame's exact numbers); renders nothing");
  app.add_flag("--timing", options.timing,
               "once the run's frames are rendered, print on stderr the frames' passes' wall\n"
               "time in all (\"mandel-render: pass N us\"); of a proven film also its reference\n"
               "orbit's time (\"mandel-render: reference N us\") and the rounds of its fast path\n"
               "and of its balls (\"mandel-render: rounds N fast, M in balls\")");
  CLI::Option* video = AddOption(
      app, "--video", "FILE",
      "once every frame of the film is in the folder, encode them into FILE (.mp4, .mkv\n"
      "or .mov) with ffmpeg; not beside --range or --shard",
      [&](const std::string& v) { options.video = v; });
  // Encoding needs every frame of the film, and a run with a range or a share may end while the
  // frames of other runs are still to come.
  video->excludes(range)->excludes(shard);

  try {
    // Parsing, the callbacks' refusals and the checks after it share one try block, so that a
    // mistake found at any stage is reported in the same way.
    app.parse(argc, argv);
    options.threads = threads.value_or(0);
    std::optional<PosterView> end, start;
    // The assignment is meant: a poster is read only where its option was given, and an empty
    // result means that ReadPoster has already named the file on stderr.
    if (to && !(end = ReadPoster(*to))) return 1;
    if (from && !(start = ReadPoster(*from))) return 1;
    std::optional<Location> place;
    if (location) {
      try {
        place = ReadLocation(*location);
      } catch (const LocationError& error) {
        Say(error.what());
        return 1;
      }
    }
    if (end && end->counts) Refuse("--to", "a poster of escape counts: the frames of a film are colours");
    // The film's size: given, else the end poster's, else the start poster's.
    for (const std::optional<PosterView>* poster : {&end, &start}) {
      // Width and height are filled separately, the end poster first: --width 1920 beside an end
      // poster of 1280 x 720 makes 1920 x 720. A side taken from the end poster counts as given
      // when the start poster's turn comes.
      if (*poster && !given.width) given.width = (*poster)->request.Area.Width;
      if (*poster && !given.height) given.height = (*poster)->request.Area.Height;
    }
    // The precision given, else the end's: a proven poster's or a location's, else shallow.
    const bool proven = given.proven || (!given.mode && ((end && end->proven) || place));
    // Reached when no precision was given and the end is shallow. Going on would silently drop the
    // start poster's exact numbers, so the user has to choose; `mode` serves only to name the
    // end's precision in the message.
    if (!proven && !given.mode && start && start->proven) {
      const mandel::PrecisionMode mode = end ? end->request.Mode : mandel::kStartPrecision;
      Refuse("--from", "a poster of a proven view, and the end view is in " + std::string(PrecisionName(mode)) +
                           ": give --precision proven for a proven film (or a shallow precision to read "
                           "the poster's texts as the command line reads them)");
    }
    if (proven) {
      // Either call sets options.look and the end views and refuses a pair of ends that makes no
      // film; ProvenEnds also sets options.proven.
      ProvenEnds(given, end, start, place, options);
    } else {
      ShallowEnds(given, end, start, place, options);
    }
    PosterView frame;
    // A scratch view for CombinePixels, which is given the request and the end poster; only the
    // samples and the bit depth are taken from it. The start poster is not passed, so its samples
    // have no say.
    frame.request = options.look;
    CombinePixels(pixels, end, frame);
    options.supersample = frame.supersample;
    options.bitDepth = frame.bitDepth;

    if (seconds) {
      // In the default rounding mode nearbyint takes a half to the even neighbour: 10 s at 30 a
      // second is 300 frames, 2.5 s at 1 a second is 2, and 3.5 s is 4.
      const long double count = std::nearbyint(*seconds * options.fps);
      // Both factors are above 0, so a count below 1 comes from rounding alone: 0.01 s at 30 a
      // second is 0.3, which becomes 0. The test stands before the cast to 32 bits.
      if (count < 1 || count > mandel::kMaxFilmFrames) {
        Refuse("--seconds", "S * F is to be from 1 to " + std::to_string(mandel::kMaxFilmFrames) +
                                " frames");
      }
      frames = static_cast<std::int32_t>(count);
    }
    // Neither option could be marked as required, because the other one would do as well.
    if (!frames) throw CLI::RequiredError("--frames or --seconds");
    options.frames = *frames;
    // Asks the option itself, not the value, whether a range was given. Without one the run goes
    // to the end: 300 frames make the last index 299.
    if (range->count() == 0) options.last = options.frames - 1;
    // Testing the last index is enough, as ReadRange has made sure that the first is not above it.
    // With 300 frames "250-299" passes and "250-300" is refused.
    if (options.last >= options.frames) {
      Refuse("--range", "the film has frames 0 to " + std::to_string(options.frames - 1));
    }
    // Settled now, so that a wrong ending is not discovered after all the frames have been
    // rendered.
    if (!options.video.empty() && !FormatOfVideo(options.video)) {
      Refuse("--video", Quoted(options.video) + " ends in none of .mp4, .mkv, .mov");
    }
    // Comes last because it builds trial frames from everything set above.
    if (options.proven) CheckProvenFilm(options);
  } catch (const CLI::ParseError& error) {
    // CLI11 delivers --help as an exception too, with exit code 0; app.exit prints the text and
    // returns that 0, while real mistakes go to ReportMistake.
    if (error.get_exit_code() == 0) return app.exit(error);  // --help
    return ReportMistake(app, error, argc, argv);
  }
  return std::nullopt;
}

int RunFilm(int argc, char** argv) {
  FilmOptions film;
  // The test is whether there is a code, not whether it differs from 0: after --help the code is 0
  // and no film may be made.
  if (const std::optional<int> exitCode = ReadFilmCommandLine(argc, argv, film)) return *exitCode;
  return MakeFilm(film);
}
