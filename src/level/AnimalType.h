// The huntable kinds of animal, and the two labels each kind's objective
// panel shows: the first-frame label (followed by the required count) and the
// kill label (followed by the panel's "kills/required").
#pragma once

#include <string_view>

namespace savanna {

enum class AnimalType : int {
  cow = 0,
  zebra = 1,
  goat = 2,
  sheep = 3,
  buffalo = 4,
  hunter = 5,
  pig = 6,
  gazelle = 7,
  deerStag = 8,
  rhinoceros = 9,
  cheetah = 10,
  bear = 11,
  elephant = 12,
  // No specific kind: an unfilled panel record; gets no panel and no counting.
  All = 13,
};

// The number of specific kinds (cow .. elephant).
inline constexpr int kSpecificAnimalKinds = 13;

// True for cow .. elephant.
[[nodiscard]] constexpr bool isSpecificKind(AnimalType type) {
  return static_cast<int>(type) >= 0 && static_cast<int>(type) < kSpecificAnimalKinds;
}

// The panel's first-frame label ("Deer  0/"); "" for a kind that is not specific.
[[nodiscard]] std::string_view initialPanelLabel(AnimalType type);
// The panel's kill label ("Deer  "); "" for a kind that is not specific.
[[nodiscard]] std::string_view killPanelLabel(AnimalType type);

}  // namespace savanna
