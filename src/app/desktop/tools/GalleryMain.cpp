// savanna-gallery: every creature kind and player character on one contact
// sheet, for review of their looks and gaits.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/desktop/FigureStudio.h"

// Reads the options, then takes one of two routes. A positive crowd count times walking figures
// and prints milliseconds per frame without writing an image; otherwise the sheet goes to the
// output path and the names collected in order are printed. Bad usage returns 2, a failed run 1.
int main(int argc, char** argv) {
  std::string out = "gallery.png";
  std::string content = SAVANNA_SOURCE_CONTENT_DIR;
  std::vector<std::string> only;
  auto sheet = savanna::desktop::Sheet::Gaits;
  int crowd = 0;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // An option that needs a value but comes last matches no branch and ends in the usage message.
    const bool value = i + 1 < argc;
    if (arg == "--poses") {
      sheet = savanna::desktop::Sheet::Poses;
    } else if (arg == "--strides") {
      sheet = savanna::desktop::Sheet::Strides;
    } else if (arg == "--crowd" && value) {
      crowd = std::atoi(argv[++i]);
    } else if (arg == "--out" && value) {
      out = argv[++i];
    } else if (arg == "--content" && value) {
      content = argv[++i];
    } else if (arg == "--only" && value) {
      std::string list = argv[++i];
      // The bound includes list.size() so the piece after the last comma is kept: for "lion,bear"
      // the pieces start at 0 and 5, then at becomes 10 and passes the size of 9.
      for (size_t at = 0; at <= list.size();) {
        size_t comma = std::min(list.find(',', at), list.size());
        only.push_back(list.substr(at, comma - at));
        at = comma + 1;
      }
    } else {
      std::fprintf(stderr,
                   "usage: savanna-gallery [--out FILE.png] [--content DIR] [--only kind,kind] "
                   "[--poses | --strides] [--crowd N]\n");
      return 2;
    }
  }
  std::vector<std::string> order;
  std::string error;
  // This route ignores --out, --only and the sheet choice.
  if (crowd > 0) {
    // A timed run: that many figures walking at 1280x720.
    auto kinds = savanna::desktop::galleryKinds(content, error);
    savanna::desktop::FigureStudio studio;
    // With no kinds the studio is never opened, so error still holds what galleryKinds left there.
    if (kinds.empty() || !studio.open(1280, 720, error)) {
      std::fprintf(stderr, "savanna-gallery: %s\n", error.c_str());
      return 1;
    }
    double ms = studio.timeCrowd(kinds, crowd, 300);
    std::printf("%d figures at 1280x720: %.2f ms a frame\n", crowd, ms);
    return 0;
  }
  if (!savanna::desktop::renderGallery(content, out, order, error, only, sheet)) {
    std::fprintf(stderr, "savanna-gallery: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s: ", out.c_str());
  for (size_t i = 0; i < order.size(); ++i) std::printf("%s%s", i ? ", " : "", order[i].c_str());
  std::printf("\n");
  return 0;
}
