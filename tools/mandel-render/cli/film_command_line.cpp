// SPDX-License-Identifier: GPL-3.0-or-later
#include "film_command_line.h"

#include <CLI/CLI.hpp>

#include <cmath>

#include "film.h"
#include "film_video.h"
#include "messages.h"
#include "picture_file.h"
#include "start_view.h"
#include "view.h"
#include "view_options.h"

namespace {

// What --help says before the options; the start view's texts are the window's own.
std::string Description() {
  using namespace mandel;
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
         "named on stderr), also of a frame kept from an earlier run.\n";
}

// A poster's view, or the exit code 1 after a message naming the file.
std::optional<PosterView> ReadPoster(const std::string& path) {
  try {
    return ReadViewChunk(path);
  } catch (const PictureFileError& error) {
    Say(error.what());
    return std::nullopt;
  }
}

// Films of proven views are not made yet.
void RefuseProven(const std::optional<PosterView>& poster, const std::string& option) {
  if (poster && poster->proven) {
    Refuse(option, "a poster of a proven view: proven views are rendered as posters; films of them are not made yet");
  }
}

// "A-B": two whole numbers A <= B of the film.
void ReadRange(const std::string& text, FilmOptions& options) {
  const std::size_t dash = text.find('-');
  if (dash == std::string::npos) Refuse("--range", Quoted(text) + " is not A-B");
  const long last = mandel::kMaxFilmFrames - 1;
  options.first = static_cast<std::int32_t>(ReadInteger("--range", text.substr(0, dash), 0, last));
  options.last = static_cast<std::int32_t>(ReadInteger("--range", text.substr(dash + 1), 0, last));
  if (options.first > options.last) Refuse("--range", Quoted(text) + " ends before it begins");
}

// "K/N": the share K of N, K from 0 to N-1.
void ReadShard(const std::string& text, FilmOptions& options) {
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos) Refuse("--shard", Quoted(text) + " is not K/N");
  const long most = mandel::kMaxFilmFrames;
  options.shards = static_cast<std::int32_t>(ReadInteger("--shard", text.substr(slash + 1), 1, most));
  options.shard = static_cast<std::int32_t>(ReadInteger("--shard", text.substr(0, slash), 0, most));
  if (options.shard >= options.shards) {
    Refuse("--shard", Quoted(text) + ": K is to be from 0 to N-1");
  }
}

// A positive real of at most `most`, for --seconds and --fps.
long double ReadPositive(const std::string& option, const std::string& text, long double most) {
  const long double value = ReadReal(option, text);
  if (!(value > 0 && value <= most)) {
    Refuse(option, Quoted(text) + " is not a number above 0 and up to " +
                       std::to_string(static_cast<long>(most)));
  }
  return value;
}

// The window's start view over a drawing area `width` pixels wide.
mandel::FilmView WindowStartView(std::int32_t width) {
  try {
    return {mandel::kStartCenterX, mandel::kStartCenterY,
            mandel::PixelSizeForSide(mandel::kStartSideLength, width), mandel::kStartDepth};
  } catch (const mandel::ArithmeticFault& fault) {
    Refuse("--width", "the window's start view has no pixel size over a width of " +
                          std::to_string(width) + ": " + fault.what());
  }
}

mandel::FilmView ViewOf(const mandel::RenderRequest& r) {
  return {r.CenterX, r.CenterY, r.PixelSize, r.MaxIter};
}

}  // namespace

std::optional<int> ReadFilmCommandLine(int argc, char** argv, FilmOptions& options) {
  GivenView given;
  GivenPixels pixels;
  std::optional<std::string> from, to;
  std::optional<std::int32_t> frames;
  std::optional<long double> seconds;
  std::optional<unsigned> threads;

  CLI::App app(Description(), "mandel-render film");
  AddViewOptions(app, given);
  AddPixelOptions(app, pixels, false);
  AddOption(app, "--from", "POSTER", "the start view: that of a PNG poster mandel-render wrote",
            [&](const std::string& v) { from = v; });
  AddOption(app, "--to", "POSTER",
            "the end view, colours, precision, samples and bit depth: those of a PNG poster;\n"
            "the options above, given beside it, override its values",
            [&](const std::string& v) { to = v; });
  CLI::Option* framesOption = AddInteger(app, "--frames", "N", "the number of frames", 1,
                                         mandel::kMaxFilmFrames, frames);
  CLI::Option* secondsOption =
      AddOption(app, "--seconds", "S", "the film's length: S * F frames (rounded), with --fps",
                [&](const std::string& v) { seconds = ReadPositive("--seconds", v, 86400); });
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
               "as a poster, a line each; renders nothing");
  CLI::Option* video = AddOption(
      app, "--video", "FILE",
      "once every frame of the film is in the folder, encode them into FILE (.mp4, .mkv\n"
      "or .mov) with ffmpeg; not beside --range or --shard",
      [&](const std::string& v) { options.video = v; });
  video->excludes(range)->excludes(shard);

  try {
    app.parse(argc, argv);
    options.threads = threads.value_or(0);
    std::optional<PosterView> end, start;
    if (to && !(end = ReadPoster(*to))) return 1;
    if (from && !(start = ReadPoster(*from))) return 1;
    RefuseProven(end, "--to");
    RefuseProven(start, "--from");
    // The film's size: given, else the end poster's, else the start poster's.
    for (const std::optional<PosterView>* poster : {&end, &start}) {
      if (*poster && !given.width) given.width = (*poster)->request.Area.Width;
      if (*poster && !given.height) given.height = (*poster)->request.Area.Height;
    }
    options.look = Combine(given, end, "--to");
    options.end = ViewOf(options.look);
    if (end && end->counts) Refuse("--to", "a poster of escape counts: the frames of a film are colours");
    PosterView frame;
    frame.request = options.look;
    CombinePixels(pixels, end, frame);
    options.supersample = frame.supersample;
    options.bitDepth = frame.bitDepth;
    if (start) {
      // The start poster's view over the film's size, covering the same part of the plane.
      GivenView size;
      size.width = given.width;
      size.height = given.height;
      options.start = ViewOf(Combine(size, start));
    } else {
      options.start = WindowStartView(options.look.Area.Width);
    }
    if (const std::optional<std::string> why = mandel::WhyNoFilm(options.start, options.end)) {
      throw CLI::ValidationError("film", *why);
    }

    if (seconds) {
      const long double count = std::nearbyint(*seconds * options.fps);
      if (count < 1 || count > mandel::kMaxFilmFrames) {
        Refuse("--seconds", "S * F is to be from 1 to " + std::to_string(mandel::kMaxFilmFrames) +
                                " frames");
      }
      frames = static_cast<std::int32_t>(count);
    }
    if (!frames) throw CLI::RequiredError("--frames or --seconds");
    options.frames = *frames;
    if (range->count() == 0) options.last = options.frames - 1;
    if (options.last >= options.frames) {
      Refuse("--range", "the film has frames 0 to " + std::to_string(options.frames - 1));
    }
    if (!options.video.empty() && !FormatOfVideo(options.video)) {
      Refuse("--video", Quoted(options.video) + " ends in none of .mp4, .mkv, .mov");
    }
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) return app.exit(error);  // --help
    return ReportMistake(app, error, argc, argv);
  }
  return std::nullopt;
}

int RunFilm(int argc, char** argv) {
  FilmOptions film;
  if (const std::optional<int> exitCode = ReadFilmCommandLine(argc, argv, film)) return *exitCode;
  return MakeFilm(film);
}
