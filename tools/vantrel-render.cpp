// vantrel-render: drives the Vantrel plug-in through the simulated host.
//
//   vantrel-render [--info] [--plugin PATH]
//       Loads the plug-in and prints its registration, version, About text and controls.
//   vantrel-render SCENE.json [-o OUT.png] [--bits 8|16] [--plugin PATH]
//       Renders the scene's frame through the plug-in and writes it as a PNG.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "BasicSuites.h"
#include "FrameDriver.h"
#include "ImageIO.h"
#include "PluginModule.h"
#include "SceneRender.h"
#include "SimHost.h"

namespace {

// Info is the default, so running with no arguments prints the plug-in's details.
enum class Mode { Info, Render, Help };

// Zero bits and an empty output path mean "decide later" in RenderScene, from the scene's depth
// and output.
struct Options {
  Mode mode = Mode::Info;
  std::string pluginPath = sim::DefaultPluginPath();
  std::string scenePath;
  std::string outputPath;  // default: the scene's own output, else out.png
  int bits = 0;            // PNG bits per channel; default: 8 for 8-bit frames, else 16
};

void PrintUsage(std::FILE* to) {
  std::fprintf(to,
               "usage: vantrel-render [--info] [--plugin PATH]\n"
               "       vantrel-render SCENE.json [-o OUT.png] [--bits 8|16] [--plugin PATH]\n"
               "  --info         print the plug-in's registration, version, About text and controls\n"
               "  SCENE.json     render the scene's frame through the plug-in (format: README.md)\n"
               "  -o OUT.png     where to write the frame (default: the scene's output, else out.png)\n"
               "  --bits N       bits per channel of the PNG: 8 or 16 (default: 8 for 8-bit frames,\n"
               "                 16 for 16-bit and float frames)\n"
               "  --plugin PATH  the plug-in module to load (default: %s)\n",
               sim::DefaultPluginPath());
}

// Arguments are read left to right and later ones win: "scene.json --info" ends in Info mode. Only
// the first argument not starting with a dash becomes the scene; a second one is an unknown
// argument. On false, *error holds the message and options may be partly filled.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--info") {
      options->mode = Mode::Info;
    } else if (arg == "--plugin") {
      if (i + 1 >= argc) {
        *error = "--plugin needs a path";
        return false;
      }
      options->pluginPath = argv[++i];
    } else if (arg == "-o" || arg == "--output") {
      if (i + 1 >= argc) {
        *error = arg + " needs a path";
        return false;
      }
      options->outputPath = argv[++i];
    } else if (arg == "--bits") {
      // The value must be exactly "8" or "16", so atoi only ever sees those; "08" is rejected.
      if (i + 1 >= argc || (std::strcmp(argv[i + 1], "8") != 0 && std::strcmp(argv[i + 1], "16") != 0)) {
        *error = "--bits takes 8 or 16";
        return false;
      }
      options->bits = std::atoi(argv[++i]);
    } else if (arg == "-h" || arg == "--help") {
      options->mode = Mode::Help;
    } else if (!arg.empty() && arg[0] != '-' && options->scenePath.empty()) {
      options->scenePath = arg;
      options->mode = Mode::Render;
    } else {
      *error = "unknown argument: " + arg;
      return false;
    }
  }
  return true;
}

// Inverse of the PF_VERSION layout that the host interface declares.
std::string VersionText(A_u_long v) {
  static const char* const kStages[] = {"develop", "alpha", "beta", "release"};
  char text[96];
  std::snprintf(text, sizeof(text), "%u.%u.%u (%s, build %u)", (v >> 19) & 0x1FFFu, (v >> 15) & 0xFu,
                (v >> 11) & 0xFu, kStages[(v >> 9) & 0x3u], v & 0x1FFu);
  return text;
}

// Any type not listed here prints as "?".
const char* ParamTypeName(PF_ParamType type) {
  switch (type) {
    case PF_Param_LAYER: return "layer";
    case PF_Param_SLIDER: return "slider";
    case PF_Param_ANGLE: return "angle";
    case PF_Param_CHECKBOX: return "checkbox";
    case PF_Param_COLOR: return "color";
    case PF_Param_POPUP: return "popup";
    case PF_Param_FLOAT_SLIDER: return "float slider";
    case PF_Param_GROUP_START: return "group start";
    case PF_Param_GROUP_END: return "group end";
    case PF_Param_BUTTON: return "button";
  }
  return "?";
}

// Fields the registration left unset print as "(none)".
std::string Text(const std::optional<std::string>& text) { return text ? *text : std::string("(none)"); }

// The About text with each carriage return starting a new, indented line.
void PrintAbout(const char* text, const char* indent) {
  // Only '\r' starts a new line; the indent lines continuation text up under the first line, after
  // the 13-character label.
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == '\r')
      std::printf("\n%s", indent);
    else
      std::putchar(*c);
  }
  std::putchar('\n');
}

// Reports the failing step on stderr and passes the result through, so callers can chain steps
// with ||.
bool Check(PF_Err err, const char* what) {
  if (err != PF_Err_NONE) std::fprintf(stderr, "vantrel-render: %s failed with error %d\n", what, err);
  return err == PF_Err_NONE;
}

int PrintInfo(const Options& options) {
  sim::SimHost host;
  const sim::PluginModule* module = nullptr;
  try {
    // A module that cannot be loaded gives a message and exit status 1 instead of reaching main's
    // handler.
    module = &sim::PluginModule::Load(options.pluginPath);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vantrel-render: %s\n", e.what());
    return 1;
  }
  sim::FrameDriver driver(host, module->entryPoints());
  // Commands run in the order registration, global set-up, parameter set-up, About. An empty
  // registration list also fails, because front() is used below.
  if (!Check(driver.Register(), "registration") || driver.registrations().empty()) return 1;
  if (!Check(driver.GlobalSetup(), "global set-up") || !Check(driver.ParamsSetup(), "parameter set-up") ||
      !Check(driver.About(), "About"))
    return 1;

  const sim::RegistrationCall& reg = driver.registrations().front();
  std::printf("Plug-in:     %s\n", module->path().c_str());
  std::printf("Name:        %s\n", Text(reg.name).c_str());
  std::printf("Match name:  %s\n", Text(reg.matchName).c_str());
  std::printf("Category:    %s\n", Text(reg.category).c_str());
  std::printf("Entry point: %s\n", Text(reg.entryPoint).c_str());
  std::printf("Version:     %s\n", VersionText(driver.out_data.my_version).c_str());
  const auto aegp = sim::AegpRegistrations();
  if (aegp.empty())
    std::printf("AEGP:        not registered\n");
  else
    std::printf("AEGP:        registered as \"%s\", plug-in id %d\n", aegp.front().name.c_str(), aegp.front().id);
  std::printf("About:       ");
  PrintAbout(driver.out_data.return_msg, "             ");

  const std::vector<PF_ParamDef>& params = host.effect().params;
  std::printf("Controls (%zu):\n", params.size());
  std::printf("  index  disk ID  type          name\n");
  for (size_t i = 0; i < params.size(); ++i) {
    const PF_ParamDef& def = params[i];
    // One byte longer and zeroed, so a name that fills the whole field still ends in a terminator
    // after the copy.
    char name[sizeof(def.name) + 1] = {};
    std::memcpy(name, def.name, sizeof(def.name));
    // Slot 0 is the input layer and has no disk ID to show.
    if (i == 0)
      std::printf("  %5zu  %7s  %-12s  (input layer)\n", i, "-", ParamTypeName(def.param_type));
    else if (name[0] == '\0')
      std::printf("  %5zu  %7d  %s\n", i, def.uu.id, ParamTypeName(def.param_type));
    else
      std::printf("  %5zu  %7d  %-12s  %s\n", i, def.uu.id, ParamTypeName(def.param_type), name);
  }
  return 0;
}

// "6 crossings marked", with the shutter samples they were found at when there are several.
std::string CrossingsText(const sim::SceneFrame& frame) {
  // A negative count means no crossings to report, and the summary line then ends at "PNG".
  // Example: 6 crossings at 4 samples gives "; 6 crossings marked over 4 shutter samples".
  if (frame.crossings < 0) return "";
  std::string text = "; " + std::to_string(frame.crossings) + (frame.crossings == 1 ? " crossing" : " crossings") + " marked";
  if (frame.samples > 1) text += " over " + std::to_string(frame.samples) + " shutter samples";
  return text;
}

int RenderScene(const Options& options) {
  sim::SceneFrame frame;
  sim::Scene scene;
  std::string error;
  if (!sim::RenderSceneFile(options.scenePath, options.pluginPath, &frame, &scene, &error)) {
    std::fprintf(stderr, "vantrel-render: %s\n", error.c_str());
    return 1;
  }
  std::string out = options.outputPath;
  // The output path comes from -o first, then from the scene's own output, and is out.png only if
  // both are empty.
  if (out.empty()) out = scene.render.output.empty() ? "out.png" : scene.render.output;
  // Without --bits, 8-bit frames are written as 8-bit PNGs and any other depth as 16-bit PNGs.
  const int bits = options.bits ? options.bits : (scene.render.depth == 8 ? 8 : 16);
  if (!sim::WritePng(out, frame.image, bits, &error)) {
    std::fprintf(stderr, "vantrel-render: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s: %dx%d, %d-bit frame, written as %d-bit PNG%s\n", out.c_str(), frame.image.width,
              frame.image.height, scene.render.depth, bits, CrossingsText(frame).c_str());
  return 0;
}

int Run(const Options& options) {
  switch (options.mode) {
    case Mode::Help:
      PrintUsage(stdout);
      return 0;
    case Mode::Info:
      return PrintInfo(options);
    case Mode::Render:
      return RenderScene(options);
  }
  // Reached only if mode holds a value outside the enumeration.
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  // Bad arguments exit with status 2 and usage on stderr, apart from status 1 for a failed run.
  if (!ParseOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr, "vantrel-render: %s\n", error.c_str());
    PrintUsage(stderr);
    return 2;
  }
  // Whatever goes wrong ends the run with one line and exit status 1, never an abort.
  try {
    return Run(options);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "vantrel-render: out of memory\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vantrel-render: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "vantrel-render: unexpected error\n");
  }
  return 1;
}
