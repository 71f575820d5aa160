/*
 * Finds the label text of an objective panel in a constant table indexed by the enum's value, so
 * the rows must stay in the order of AnimalType. Both lookups test isSpecificKind first, so All
 * (13) gives an empty view instead of reading past the last row, 12.
 */
#include "level/AnimalType.h"

#include <array>

namespace savanna {

namespace {

struct Labels {
  std::string_view initial;
  std::string_view kill;
};

// Two spaces after each word; the gazelle's two labels are spelt differently.
constexpr std::array<Labels, kSpecificAnimalKinds> kLabels{{
    {"COW  0/", "COW  "},
    {"ZEBRA  0/", "ZEBRA  "},
    {"Goat  0/", "Goat  "},
    {"Sheep  0/", "Sheep  "},
    {"Buffalo  0/", "Buffalo  "},
    {"Hunter  0/", "Hunter  "},
    {"Pig  0/", "Pig  "},
    {"Gazalle  0/", "Gazelle  "},
    {"Deer  0/", "Deer  "},
    {"Rhino  0/", "Rhino  "},
    {"Cheetah  0/", "Cheetah  "},
    {"Bear  0/", "Bear  "},
    {"Elephant  0/", "Elephant  "},
}};

}  // namespace

std::string_view initialPanelLabel(AnimalType type) {
  return isSpecificKind(type) ? kLabels[static_cast<size_t>(type)].initial : std::string_view();
}

std::string_view killPanelLabel(AnimalType type) {
  return isSpecificKind(type) ? kLabels[static_cast<size_t>(type)].kill : std::string_view();
}

}  // namespace savanna
