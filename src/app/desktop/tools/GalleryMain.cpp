// savanna-gallery: every creature kind and player character on one contact
// sheet, for review of their looks and gaits.
#include <cstdio>
#include <string>
#include <vector>

#include "app/desktop/FigureStudio.h"

int main(int argc, char** argv) {
  std::string out = "gallery.png";
  std::string content = SAVANNA_SOURCE_CONTENT_DIR;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string arg = argv[i];
    if (arg == "--out") out = argv[i + 1];
    else if (arg == "--content") content = argv[i + 1];
    else {
      std::fprintf(stderr, "usage: savanna-gallery [--out FILE.png] [--content DIR]\n");
      return 2;
    }
  }
  std::vector<std::string> order;
  std::string error;
  if (!savanna::desktop::renderGallery(content, out, order, error)) {
    std::fprintf(stderr, "savanna-gallery: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s: ", out.c_str());
  for (size_t i = 0; i < order.size(); ++i)
    std::printf("%s%s", i ? ", " : "", order[i].c_str());
  std::printf("\n");
  return 0;
}
