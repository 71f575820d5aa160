/*
 * Reads the game's content from eight JSON files into one Content, checking shapes, ranges and the
 * references between files on the way. loadContent supplies a disk reader to parseContent, which
 * runs readFile and one parser per file; every parser walks the document through Node, whose
 * readers validate as they convert. The first problem throws a ContentError carrying file, JSON
 * pointer and reason, and parseContent turns it into an error string and an empty result, so a
 * caller gets complete content or none. File order matters: levels are checked against the
 * missions and creatures parsed before them.
 */
#include "scenes/ContentLoader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "ads/UltimatePluginManager.h"
#include "platform/core/Hash.h"
#include "progress/AnimalsStoreController.h"
#include "progress/MissionManager.h"
#include "progress/SoundManager.h"
#include "progress/StoreManager.h"

namespace savanna::content {

namespace {

using json = nlohmann::json;
using Ptr = json::json_pointer;

// A name's position is its kind number: "cow" is 0, "hunter" is 5, "elephant" is 12. Both kindName
// and kindFromName rely on this order, so kHunterKind and other stored kind numbers have to follow
// any change made here.
constexpr std::array<std::string_view, kKindCount> kKindNames = {
    "cow",     "zebra",    "goat",       "sheep",   "buffalo", "hunter",  "pig",
    "gazelle", "deerStag", "rhinoceros", "cheetah", "bear",    "elephant"};

// Carries a finished message from the place of the problem up to parseContent, which catches it.
// TrackingParser throws it without a file name, and readFile adds the name on the way up.
struct ContentError {
  std::string message;
};

// A stream drops trailing zeros, so a limit of 0.05 prints as "0.05", where std::to_string would
// give "0.050000".
std::string formatNumber(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

std::string inQuotes(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

// A value in one content file, with its JSON pointer, that reads itself
// checked: each reader names the file, the pointer and the problem on failure.
class Node {
 public:
  // Keeps the addresses of the file name and the value and copies neither, so both must outlive
  // this Node and each Node derived from it.
  Node(const std::string& file, const json& value, Ptr ptr)
      : file_(&file), value_(&value), ptr_(std::move(ptr)) {}

  // Never returns, which lets readers use the value right after a failed check without an else.
  // The pointer of the document's root is an empty string and is shown as "/"; a deeper one gives,
  // for example, "levels.json: /missions/0: missing member "levels"" with the directory in front.
  [[noreturn]] void fail(const std::string& problem) const {
    std::string where = ptr_.to_string();
    throw ContentError{*file_ + ": " + (where.empty() ? "/" : where) + ": " + problem};
  }

  [[nodiscard]] const json& raw() const { return *value_; }
  [[nodiscard]] const Ptr& ptr() const { return ptr_; }

  // An object holding only the listed members.
  const Node& object(std::initializer_list<std::string_view> allowed) const {
    // Refusing unknown members is what catches a misspelt optional one: without this check
    // "timeLimt" would be ignored and the level would silently be untimed.
    if (!value_->is_object()) fail("expected an object");
    for (const auto& [key, v] : value_->items()) {
      (void)v;
      if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
        // A temporary Node one step deeper makes the message point at the offending member instead
        // of at the object around it.
        Node(*file_, *value_, ptr_ / key).fail("unknown member " + inQuotes(key));
      }
    }
    return *this;
  }

  // Gives false, not an error, when the value is no object. Parsers therefore call object() first,
  // so that a wrong type is reported before optional members are looked up.
  [[nodiscard]] bool has(const std::string& key) const { return value_->contains(key); }

  // A required member.
  [[nodiscard]] Node operator[](const std::string& key) const {
    if (!value_->is_object()) fail("expected an object");
    auto it = value_->find(key);
    if (it == value_->end()) fail("missing member " + inQuotes(key));
    return Node(*file_, *it, ptr_ / key);
  }

  // Returns one Node per element, in file order, each with its index in its pointer. The count
  // limits are inclusive, and callers rely on the lower one when they index the result without a
  // further check.
  [[nodiscard]] std::vector<Node> items(size_t minCount, size_t maxCount) const {
    if (!value_->is_array()) fail("expected an array");
    size_t n = value_->size();
    if (n < minCount || n > maxCount) {
      fail("expected " + std::to_string(minCount) +
           (maxCount == minCount ? "" : " to " + std::to_string(maxCount)) + " entries, found " +
           std::to_string(n));
    }
    std::vector<Node> out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) out.emplace_back(*file_, (*value_)[i], ptr_ / i);
    return out;
  }

  // Accepts only numbers written as integers: 3 passes, while 3.0 is stored as a floating-point
  // value and is refused. Both limits are inclusive.
  [[nodiscard]] int integer(int lo, int hi) const {
    if (!value_->is_number_integer()) fail("expected a whole number");
    // The JSON library stores non-negative integers as unsigned 64-bit. One above the int64_t
    // maximum would wrap in the conversion below, 18446744073709551615 turning into -1, and might
    // then pass the range check, so it is refused first.
    if (value_->is_number_unsigned() &&
        value_->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      fail(std::to_string(value_->get<uint64_t>()) + " is outside " + std::to_string(lo) + ".." +
           std::to_string(hi));
    }
    auto v = value_->get<int64_t>();
    if (v < lo || v > hi) {
      fail(std::to_string(v) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
    }
    // Cannot lose anything, as v now lies between two ints.
    return static_cast<int>(v);
  }

  // The limits are inclusive and are compared in double, before the value is narrowed to float.
  // Whole numbers are accepted too, so 5 and 5.0 both pass.
  [[nodiscard]] float number(double lo, double hi) const {
    if (!value_->is_number()) fail("expected a number");
    double v = value_->get<double>();
    if (!std::isfinite(v) || v < lo || v > hi) {
      fail(formatNumber(v) + " is outside " + formatNumber(lo) + ".." + formatNumber(hi));
    }
    return static_cast<float>(v);
  }

  [[nodiscard]] bool boolean() const {
    if (!value_->is_boolean()) fail("expected true or false");
    return value_->get<bool>();
  }

  // Every string read through here is non-empty, so names, keys and messages need no later check
  // for that.
  [[nodiscard]] std::string text() const {
    if (!value_->is_string()) fail("expected a string");
    auto s = value_->get<std::string>();
    if (s.empty()) fail("must not be empty");
    return s;
  }

  // One of `choices`, by name; returns its index.
  [[nodiscard]] size_t choice(std::initializer_list<std::string_view> choices) const {
    // Several callers cast the returned index straight to an enum, so the order of their list must
    // match the order of the enumerators. Adding or moving a choice means changing both together.
    // The comparison is exact, including upper and lower case.
    std::string s = text();
    size_t i = 0;
    for (std::string_view c : choices) {
      if (c == s) return i;
      ++i;
    }
    std::string list;
    for (std::string_view c : choices) list += (list.empty() ? "" : ", ") + inQuotes(c);
    fail(inQuotes(s) + " is not one of " + list);
  }

  // [x, z], each within lo..hi.
  [[nodiscard]] engine::Vec2 vec2(double lo, double hi) const {
    auto v = items(2, 2);
    return {v[0].number(lo, hi), v[1].number(lo, hi)};
  }

  // "#RRGGBB".
  [[nodiscard]] engine::Color color() const {
    std::string s = text();
    // Gives the value of one hexadecimal digit in either case, or -1 for another character. The
    // cast to unsigned char is needed because std::tolower is undefined for negative values, which
    // a plain char may hold.
    auto hex = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      return -1;
    };
    if (s.size() != 7 || s[0] != '#') fail("expected a colour \"#RRGGBB\", found " + inQuotes(s));
    float ch[3];
    // Channel i takes the digits at 1 + 2i and 2 + 2i, the length check above having made sure
    // they exist. "#FF8000" gives 255, 128 and 0, stored as 1.0, about 0.502 and 0.0; alpha is
    // fixed at 1.
    for (int i = 0; i < 3; ++i) {
      int hi = hex(s[1 + 2 * i]);
      int lo = hex(s[2 + 2 * i]);
      if (hi < 0 || lo < 0) fail("expected a colour \"#RRGGBB\", found " + inQuotes(s));
      ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return {ch[0], ch[1], ch[2], 1.0f};
  }

  // Optional members with a default.
  [[nodiscard]] float numberOr(const std::string& key, float def, double lo, double hi) const {
    // The range applies only to a value that is present; the default is returned as it is, without
    // a check. integerOr and booleanOr work the same way, and a member present with the wrong type
    // is an error, not a reason to use the default.
    return has(key) ? (*this)[key].number(lo, hi) : def;
  }
  [[nodiscard]] int integerOr(const std::string& key, int def, int lo, int hi) const {
    return has(key) ? (*this)[key].integer(lo, hi) : def;
  }
  [[nodiscard]] bool booleanOr(const std::string& key, bool def) const {
    return has(key) ? (*this)[key].boolean() : def;
  }

 private:
  const std::string* file_;
  const json* value_;
  Ptr ptr_;
};

// One parsed file and the name its errors carry.
struct File {
  std::string name;
  json value;
  // The Node points into this File, so the File has to stay in place for as long as Nodes from it
  // are used. parseContent keeps each one as a local variable for that reason.
  [[nodiscard]] Node root() const { return Node(name, value, Ptr()); }
};

// Builds the document while keeping the JSON pointer of the value being read,
// so that a syntax error or a number too large for a double names where it lies.
class TrackingParser {
 public:
  // The library's own DOM builder does the construction; this class forwards each event to it and
  // only keeps track of the position.
  explicit TrackingParser(json& out) : dom_(out, true) {}

  bool null() { return value(dom_.null()); }
  bool boolean(bool v) { return value(dom_.boolean(v)); }
  bool number_integer(json::number_integer_t v) { return value(dom_.number_integer(v)); }
  bool number_unsigned(json::number_unsigned_t v) { return value(dom_.number_unsigned(v)); }
  bool number_float(json::number_float_t v, const json::string_t& s) {
    return value(dom_.number_float(v, s));
  }
  bool string(json::string_t& v) { return value(dom_.string(v)); }
  bool binary(json::binary_t& v) { return value(dom_.binary(v)); }
  bool start_object(std::size_t n) {
    // The parent's index is not raised yet, so while the nested value is being read the pointer
    // still runs through the element that holds it.
    levels_.push_back({false, 0, {}});
    return dom_.start_object(n);
  }
  bool key(json::string_t& k) {
    // The key stays in place until the next one arrives, so an error in or just after a member's
    // value is reported under that member.
    levels_.back().key = k;
    levels_.back().hasKey = true;
    return dom_.key(k);
  }
  bool end_object() { return leave(dom_.end_object()); }
  bool start_array(std::size_t n) {
    levels_.push_back({true, 0, {}});
    return dom_.start_array(n);
  }
  bool end_array() { return leave(dom_.end_array()); }
  // Always throws, so sax_parse never comes back with a half-built document after an error. The
  // library's message starts with a tag such as "[json.exception.parse_error.101] ", which is cut
  // off after the first "] ".
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    std::string what = e.what();
    auto pos = what.find("] ");
    what = pos == std::string::npos ? what : what.substr(pos + 2);
    std::string where = pointer();
    if (where.empty()) where = "/";
    // 406: a number such as 1e309 that no double holds.
    if (e.id == 406) throw ContentError{where + ": " + what + " (too large for a number)"};
    throw ContentError{where + ": not valid JSON: " + what};
  }

 private:
  // One array or object that is still open. For an array, index counts the elements already
  // finished, which is also the position of the next one. hasKey separates an object whose first
  // key has not been read from a member whose name is the empty string, which JSON allows.
  struct Level {
    bool array;
    size_t index;
    std::string key;
    bool hasKey = false;
  };

  // The pointer of the value about to be read (or being read).
  [[nodiscard]] std::string pointer() const {
    Ptr p;
    // Runs from the outermost level to the innermost. An object without a key yet adds nothing, so
    // an error right after its opening brace points at the object itself.
    for (const Level& l : levels_) {
      if (l.array) {
        p /= l.index;
      } else if (l.hasKey) {
        p /= l.key;
      }
    }
    return p.to_string();
  }
  bool value(bool ok) {
    // Called once for each finished value. In [1, 2, x] the index is 2 when the parser fails at x,
    // so the error names "/2".
    if (!levels_.empty() && levels_.back().array) ++levels_.back().index;
    return ok;
  }
  bool leave(bool ok) {
    // The level has to go before value() is called, because the closed container counts as one
    // element of its parent, not of itself. Closing the outermost one leaves the stack empty,
    // which value() allows for.
    levels_.pop_back();
    return value(ok);
  }

  nlohmann::detail::json_sax_dom_parser<json> dom_;
  std::vector<Level> levels_;
};

// The reader receives only the leaf name, while messages carry the name joined with the directory.
// An empty result from the reader is reported as a file that cannot be opened.
File readFile(const std::filesystem::path& dir, const char* leaf, const FileReader& read) {
  File f;
  f.name = (dir / leaf).string();
  std::optional<std::string> text = read(leaf);
  if (!text) throw ContentError{f.name + ": cannot open the file"};
  TrackingParser parser(f.value);
  try {
    json::sax_parse(*text, &parser);
  } catch (const ContentError& e) {
    throw ContentError{f.name + ": " + e.message};
  }
  return f;
}

bool isWebAddress(const std::string& s) {
  constexpr std::string_view kHttps = "https://";
  if (s.rfind(kHttps, 0) != 0 || s.size() <= kHttps.size()) return false;
  return std::none_of(s.begin(), s.end(),
                      [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

// Reverse-domain identifier: two or more dot-separated parts of [a-z][a-z0-9_]*.
bool isApplicationId(const std::string& s) {
  int parts = 0;
  size_t i = 0;
  // The condition is <= so that a trailing dot is noticed: for "com." the second round starts at
  // the end of the string, finds an empty part and fails. "com.example.game" gives three parts,
  // after which i is 17 and the length 16, ending the loop.
  while (i <= s.size()) {
    size_t end = s.find('.', i);
    if (end == std::string::npos) end = s.size();
    // An empty part is tested before s[i] is looked at, so a leading dot, a double dot or an empty
    // string ends here.
    if (end == i || !std::islower(static_cast<unsigned char>(s[i]))) return false;
    for (size_t k = i; k < end; ++k) {
      char c = s[k];
      if (!(std::islower(static_cast<unsigned char>(c)) ||
            std::isdigit(static_cast<unsigned char>(c)) || c == '_')) {
        return false;
      }
    }
    ++parts;
    i = end + 1;
  }
  return parts >= 2;
}

std::string address(const Node& n) {
  std::string s = n.text();
  if (!isWebAddress(s)) n.fail("expected an \"https://\" address, found " + inQuotes(s));
  return s;
}

// ---- links -----------------------------------------------------------------------------

Links parseLinks(const Node& root) {
  root.object({"privacyPolicyUrl", "storeHost", "applicationId"});
  Links l;
  l.privacyPolicyUrl = address(root["privacyPolicyUrl"]);
  l.storeHost = address(root["storeHost"]);
  Node id = root["applicationId"];
  l.applicationId = id.text();
  if (!isApplicationId(l.applicationId)) {
    id.fail("expected a reverse-domain identifier such as \"com.example.game\", found " +
            inQuotes(l.applicationId));
  }
  return l;
}

// ---- creatures -------------------------------------------------------------------------

int parseKind(const Node& n) {
  std::string s = n.text();
  auto k = kindFromName(s);
  if (!k) n.fail("unknown creature kind " + inQuotes(s));
  return *k;
}

Look parseLook(const Node& n) {
  n.object({"plan", "features", "length", "height", "width", "headSize", "legLength", "tailLength",
            "body", "accent", "pattern", "upright", "horns", "antlers", "tusks", "trunk", "mane"});
  Look l;
  // The cast depends on the names standing in the order of the BodyPlan enumerators; the pattern
  // below depends on Pattern in the same way.
  l.plan =
      static_cast<BodyPlan>(n["plan"].choice({"bigCat", "hoofedRunner", "heavyGrazer", "pachyderm",
                                              "pigLike", "primate", "bear", "human"}));
  if (n.has("features"))
    for (const Node& f : n["features"].items(0, kLookFeatureNames.size())) {
      auto at = std::find(kLookFeatureNames.begin(), kLookFeatureNames.end(), f.text());
      if (at == kLookFeatureNames.end()) f.fail("unknown feature " + inQuotes(f.text()));
      // Each feature owns the bit at its position in kLookFeatureNames, so the third name sets 1
      // << 2, which is 4. A feature listed twice sets the same bit again and changes nothing.
      // Reordering that array changes the meaning of the mask for whoever tests it.
      l.features |= 1u << (at - kLookFeatureNames.begin());
    }
  l.length = n["length"].number(0.2, 10);
  l.height = n["height"].number(0.2, 6);
  l.width = n["width"].number(0.1, 5);
  l.headSize = n["headSize"].number(0.05, 3);
  l.legLength = n["legLength"].number(0, 4);
  l.tailLength = n.numberOr("tailLength", 0.0f, 0, 5);
  l.body = n["body"].color();
  l.accent = n["accent"].color();
  if (n.has("pattern")) {
    l.pattern = static_cast<Pattern>(
        n["pattern"].choice({"plain", "stripes", "spots", "patches", "rosettes"}));
  }
  l.upright = n.booleanOr("upright", false);
  l.horns = n.booleanOr("horns", false);
  l.antlers = n.booleanOr("antlers", false);
  l.tusks = n.booleanOr("tusks", false);
  l.trunk = n.booleanOr("trunk", false);
  l.mane = n.booleanOr("mane", false);
  return l;
}

engine::CreatureKind parseAi(const Node& n, int kind) {
  n.object(
      {"health",          "walkSpeed",       "runSpeed",      "turnSpeed",        "eyeHeight",
       "radius",          "sightRange",      "fieldOfView",   "awarenessRange",   "hearingRange",
       "wanderRadius",    "herdRadius",      "fleeDistance",  "safeDistance",     "provokeRange",
       "keepDistanceMin", "keepDistanceMax", "chaseGiveUp",   "attackSpeed",      "corpseSeconds",
       "temperament",     "attacks",         "sprintSeconds", "tiredSpeedFactor", "recoverSeconds",
       "lookoutShare",    "grazingSight",    "coverRange",    "spacing",          "flankAngle"});
  // A freshly made CreatureKind supplies the defaults: optional members below pass the field's own
  // initial value to numberOr, so a file states only what differs.
  engine::CreatureKind k;
  k.name = std::string(kindName(kind));
  k.health = n["health"].integer(1, 100000);
  k.walkSpeed = n["walkSpeed"].number(0.1, 20);
  // The lower limit is the walking speed just read, so this line must stay after it. A creature
  // walking at 3 cannot be given a running speed of 2. keepDistanceMax and an attack's duration
  // are tied to keepDistanceMin and delay in the same manner.
  k.runSpeed = n["runSpeed"].number(k.walkSpeed, 40);
  k.turnSpeed = n.numberOr("turnSpeed", k.turnSpeed, 10, 1080);
  k.eyeHeight = n.numberOr("eyeHeight", k.eyeHeight, 0.1, 6);
  k.radius = n.numberOr("radius", k.radius, 0.1, 4);
  k.sightRange = n.numberOr("sightRange", k.sightRange, 1, 200);
  k.fieldOfView = n.numberOr("fieldOfView", k.fieldOfView, 10, 360);
  k.awarenessRange = n.numberOr("awarenessRange", k.awarenessRange, 0, 50);
  k.hearingRange = n.numberOr("hearingRange", k.hearingRange, 0, 300);
  k.wanderRadius = n.numberOr("wanderRadius", k.wanderRadius, 1, 200);
  k.herdRadius = n.numberOr("herdRadius", k.herdRadius, 0, 200);
  k.fleeDistance = n.numberOr("fleeDistance", k.fleeDistance, 1, 200);
  k.safeDistance = n.numberOr("safeDistance", k.safeDistance, 1, 400);
  k.provokeRange = n.numberOr("provokeRange", k.provokeRange, 0, 100);
  k.keepDistanceMin = n.numberOr("keepDistanceMin", k.keepDistanceMin, 1, 200);
  k.keepDistanceMax = n.numberOr("keepDistanceMax", k.keepDistanceMax, k.keepDistanceMin, 300);
  k.chaseGiveUp = n.numberOr("chaseGiveUp", k.chaseGiveUp, 1, 500);
  k.attackSpeed = n.numberOr("attackSpeed", k.attackSpeed, 0.05, 10);
  k.corpseSeconds = n.numberOr("corpseSeconds", k.corpseSeconds, 0, 120);
  k.sprintSeconds = n.numberOr("sprintSeconds", k.sprintSeconds, 0, 600);
  k.tiredSpeedFactor = n.numberOr("tiredSpeedFactor", k.tiredSpeedFactor, 0.05, 1);
  k.recoverSeconds = n.numberOr("recoverSeconds", k.recoverSeconds, 0, 600);
  k.lookoutShare = n.numberOr("lookoutShare", k.lookoutShare, 0, 1);
  k.grazingSight = n.numberOr("grazingSight", k.grazingSight, 0.05, 1);
  k.coverRange = n.numberOr("coverRange", k.coverRange, 0, 100);
  k.spacing = n.numberOr("spacing", k.spacing, 0, 50);
  k.flankAngle = n.numberOr("flankAngle", k.flankAngle, 0, 90);
  k.temperament = static_cast<engine::Temperament>(
      n["temperament"].choice({"prey", "predator", "large", "hunter"}));
  for (const Node& a : n["attacks"].items(0, 4)) {
    a.object({"animation", "delay", "duration", "range", "damage", "ranged"});
    engine::AttackType at;
    if (a.has("animation")) at.animation = a["animation"].text();
    at.delay = a["delay"].number(0, 10);
    at.duration = a["duration"].number(at.delay, 20);
    at.range = a["range"].number(0.5, 200);
    at.damage = a["damage"].integer(1, 1000);
    at.ranged = a.booleanOr("ranged", false);
    k.attacks.push_back(at);
  }
  // The kind and the temperament must agree in both directions: a hunter with another temperament
  // is refused, and so is another kind with the hunter's.
  bool hunterKind = kind == kHunterKind;
  bool hunterTemper = k.temperament == engine::Temperament::Hunter;
  if (hunterKind != hunterTemper) {
    n["temperament"].fail(hunterKind ? "hunters have the temperament \"hunter\""
                                     : "only hunters have the temperament \"hunter\"");
  }
  // Only prey may have an empty attack list. This must stay ahead of the next check, which calls
  // front(): a hunter kind has the Hunter temperament by now, so its list is known to hold an
  // entry.
  if (k.temperament != engine::Temperament::Prey && k.attacks.empty()) {
    n["attacks"].fail("a creature that fights back needs at least one attack");
  }
  if (hunterKind && !k.attacks.front().ranged) {
    n["attacks"].fail("hunters fire bursts: their first attack must be ranged");
  }
  return k;
}

std::vector<Creature> parseCreatures(const Node& root) {
  root.object({"creatures"});
  std::vector<Creature> out;
  // The upper limit and the duplicate check leave at most one entry per kind. Kinds may be absent
  // here; parseLevel complains only when a level uses one that has no entry.
  for (const Node& c : root["creatures"].items(1, kKindCount)) {
    c.object({"kind", "objectiveWord", "stats", "look"});
    Creature cr;
    cr.kind = parseKind(c["kind"]);
    for (const Creature& seen : out) {
      if (seen.kind == cr.kind) c["kind"].fail("a second entry for " + inQuotes(kindName(cr.kind)));
    }
    cr.objectiveWord = c["objectiveWord"].text();
    cr.ai = parseAi(c["stats"], cr.kind);
    cr.look = parseLook(c["look"]);
    out.push_back(std::move(cr));
  }
  return out;
}

// ---- characters --------------------------------------------------------------------------

Characters parseCharacters(const Node& root) {
  root.object({"grenadePrice", "grenadeCount", "guns"});
  Characters ch;
  ch.grenadePrice = root["grenadePrice"].integer(1, 1000000);
  ch.grenadeCount = root["grenadeCount"].integer(1, 100);
  std::vector<Node> guns = root["guns"].items(1, 64);
  for (const Node& g : guns) {
    g.object({"name", "price", "damageBar", "accuracyBar", "clipBar", "fireRateBar", "avatar",
              "attackMin", "attackMax", "attackRange", "look"});
    Gun gun;
    gun.name = g["name"].text();
    // Names must be unique because Content::gun looks guns up by name and would only ever find the
    // first of two.
    for (const Gun& seen : ch.guns) {
      if (seen.name == gun.name) g["name"].fail("a second gun named " + inQuotes(gun.name));
    }
    gun.price = g["price"].integer(0, 100000000);
    gun.damageBar = g["damageBar"].number(0, 1);
    gun.accuracyBar = g["accuracyBar"].number(0, 1);
    gun.clipBar = g["clipBar"].number(0, 1);
    gun.fireRateBar = g["fireRateBar"].number(0, 1);
    // The avatar is stored by name. The choice call that follows is made only for its check, and
    // its index is dropped.
    gun.avatar = g["avatar"].text();
    (void)g["avatar"].choice({"lion", "tiger", "whiteTiger", "gorilla", "rhinoceros", "bear"});
    gun.attackMin = g["attackMin"].integer(1, 10000);
    // The lower limit is attackMin, so the range is never reversed, though both ends may be equal.
    gun.attackMax = g["attackMax"].integer(gun.attackMin, 10000);
    gun.attackRange = g["attackRange"].number(0.5, 20);
    gun.look = parseLook(g["look"]);
    ch.guns.push_back(std::move(gun));
  }
  // The first gun is the free one. Element 0 exists because items() asked for at least one gun,
  // and the Node and Gun vectors share their indices since each Node adds exactly one Gun. Prices
  // are read with 0 allowed, and the loop below then demands at least 1 from the others.
  if (ch.guns[0].name != "Lion") guns[0]["name"].fail("the first gun must be \"Lion\"");
  if (ch.guns[0].price != 0) guns[0]["price"].fail("\"Lion\" is given free: its price must be 0");
  for (size_t i = 1; i < ch.guns.size(); ++i) {
    if (ch.guns[i].price < 1) guns[i]["price"].fail("every gun but \"Lion\" costs at least 1");
  }
  return ch;
}

// ---- missions ------------------------------------------------------------------------------

constexpr std::string_view kHuntScene = "GamePlay-Light";
constexpr std::string_view kCalendarKeyPrefix = "DailyReward.";
// Scene required for all levels of the survival mission; levels of other missions must name
// kHuntScene.
constexpr std::string_view kSurvivalScene = "ArabicScene";

std::vector<Mission> parseMissions(const Node& root) {
  root.object({"missions"});
  // At least two entries are needed because the check after the loop reads missions 0 and 1
  // without testing the size.
  std::vector<Node> ms = root["missions"].items(2, 32);
  std::vector<Mission> out;
  for (const Node& m : ms) {
    m.object({"name", "levels"});
    Mission mission;
    mission.name = m["name"].text();
    for (const Mission& seen : out) {
      if (seen.name == mission.name)
        m["name"].fail("a second mission named " + inQuotes(seen.name));
    }
    bool survival = mission.name == kSurvivalMission;
    bool bonus = mission.name == kBonusMission;
    std::vector<Node> levels = m["levels"].items(1, 100);
    if (bonus && levels.size() != 1) m["levels"].fail("the bonus mission has exactly one level");
    for (const Node& l : levels) {
      l.object({"scene", "reward", "xp", "message", "timeOrKill"});
      MissionLevel ml;
      Node scene = l["scene"];
      ml.scene = scene.text();
      std::string_view wanted = survival ? kSurvivalScene : kHuntScene;
      if (ml.scene != wanted) {
        scene.fail("levels of " + inQuotes(mission.name) + " play in " + inQuotes(wanted) +
                   ", not " + inQuotes(ml.scene));
      }
      ml.reward = l["reward"].integer(1, 1000000);
      // Rewards must rise strictly within a mission: 100 followed by 100 is refused. The first
      // level has nothing to compare with, and back() may not be called on an empty vector, hence
      // the test for empty. Each mission starts afresh.
      if (!mission.levels.empty() && ml.reward <= mission.levels.back().reward) {
        l["reward"].fail("rewards rise from level to level: " + std::to_string(ml.reward) +
                         " is not above " + std::to_string(mission.levels.back().reward));
      }
      ml.xp = l["xp"].integer(0, 1000000);
      ml.message = l["message"].text();
      ml.timeOrKill = l["timeOrKill"].integer(0, 3600);
      mission.levels.push_back(std::move(ml));
    }
    out.push_back(std::move(mission));
  }
  // The position in the file matters here: the first two missions belong to the menu's buttons, so
  // the survival and bonus missions must come later. The loop after this one makes sure that both
  // exist.
  for (size_t i = 0; i < 2; ++i) {
    if (out[i].name == kSurvivalMission || out[i].name == kBonusMission) {
      ms[i]["name"].fail("missions 0 and 1 are the main missions of the menu's two buttons, not " +
                         inQuotes(out[i].name));
    }
  }
  for (std::string_view special : {kSurvivalMission, kBonusMission}) {
    if (std::none_of(out.begin(), out.end(), [&](const Mission& m) { return m.name == special; })) {
      root["missions"].fail("no mission named " + inQuotes(special));
    }
  }
  return out;
}

// ---- levels ----------------------------------------------------------------------------------

// A point where something stands: on the terrain and out of its water.
engine::Vec2 dryPoint(const Node& n, const Terrain& t);

// Needs t.size to be filled in already. The terrain is centred on the origin and a margin of 1 is
// kept along each edge: a size of 100 by 60 allows x from -49 to 49 and z from -29 to 29. The y
// member of the Vec2 holds z. The wide limits passed to vec2 leave the useful message to the check
// below.
engine::Vec2 groundPoint(const Node& n, const Terrain& t) {
  engine::Vec2 p = n.vec2(-1e6, 1e6);
  float hx = t.size.x / 2 - 1, hz = t.size.y / 2 - 1;
  if (std::fabs(p.x) > hx || std::fabs(p.y) > hz) {
    n.fail("(" + formatNumber(p.x) + ", " + formatNumber(p.y) + ") lies outside the terrain (" +
           formatNumber(-hx) + ".." + formatNumber(hx) + ", " + formatNumber(-hz) + ".." +
           formatNumber(hz) + ")");
  }
  return p;
}

Terrain parseTerrain(const Node& n) {
  n.object({"seed", "size", "spacing", "heightRange", "noiseScale", "octaves", "water", "rocks",
            "trees", "boulders", "bushes"});
  Terrain t;
  // The limit is the largest int, because integer() returns one.
  t.seed = static_cast<uint32_t>(n["seed"].integer(0, 2147483647));
  t.size = n["size"].vec2(32, 1024);
  t.spacing = n["spacing"].number(0.5, 8);
  // Bounds the sample grid. A side of 1024 with spacing 2 makes 512 steps and passes; with spacing
  // 1 it makes 1024 and fails. The error is attached to the spacing, the simpler of the two to
  // change.
  if (t.size.x / t.spacing > 512 || t.size.y / t.spacing > 512) {
    n["spacing"].fail("more than 512 samples along a side; raise the spacing");
  }
  std::vector<Node> range = n["heightRange"].items(2, 2);
  t.minHeight = range[0].number(-50, 200);
  t.maxHeight = range[1].number(-50, 200);
  if (t.maxHeight <= t.minHeight) range[1].fail("the highest point must lie above the lowest");
  t.noiseScale = n["noiseScale"].number(0.001, 1);
  t.octaves = n["octaves"].integer(1, 8);
  if (n.has("water")) {
    for (const Node& w : n["water"].items(0, 32)) {
      w.object({"center", "radius", "depth"});
      WaterArea a;
      // groundPoint reads t.size, so the size must be parsed before water and rocks. Only the
      // centre has to lie on the terrain; the radius may reach beyond the edge.
      a.center = groundPoint(w["center"], t);
      a.radius = w["radius"].number(1, 200);
      a.depth = w["depth"].number(0.2, 20);
      t.water.push_back(a);
    }
  }
  if (n.has("rocks")) {
    for (const Node& r : n["rocks"].items(0, 32)) {
      r.object({"center", "radius", "height"});
      RockArea a;
      a.center = groundPoint(r["center"], t);
      a.radius = r["radius"].number(1, 200);
      a.height = r["height"].number(0.5, 50);
      t.rocks.push_back(a);
    }
  }
  t.trees = n.integerOr("trees", 0, 0, 2000);
  t.boulders = n.integerOr("boulders", 0, 0, 2000);
  t.bushes = n.integerOr("bushes", 0, 0, 2000);
  return t;
}

engine::Vec2 dryPoint(const Node& n, const Terrain& t) {
  engine::Vec2 p = groundPoint(n, t);
  for (size_t i = 0; i < t.water.size(); ++i) {
    const WaterArea& w = t.water[i];
    // The shore itself counts as dry, since the comparison is strict. With a centre at (0, 0) and
    // radius 5, the point (3, 4) lies at distance 5 and passes, while (3, 3) at about 4.24 is
    // refused.
    if (std::hypot(p.x - w.center.x, p.y - w.center.y) < w.radius) {
      n.fail("(" + formatNumber(p.x) + ", " + formatNumber(p.y) + ") lies in water area " +
             std::to_string(i) + " of the terrain");
    }
  }
  return p;
}

// Only the text is lowered, so word must be given in lower case to be found. It matches inside
// longer words as well, which lets "cow" accept "cows".
bool containsWord(const std::string& text, std::string_view word) {
  std::string lower(text.size(), ' ');
  std::transform(text.begin(), text.end(), lower.begin(), [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  });
  return lower.find(word) != std::string::npos;
}

bool containsNumber(const std::string& text, int n) {
  std::string digits = std::to_string(n);
  // Looks for the number standing alone, not as part of a longer one. For 5 in "Hunt 15 cows and 5
  // zebras", the first hit follows the digit 1 and is skipped, and the search goes on one
  // character later to the separate 5.
  for (size_t pos = text.find(digits); pos != std::string::npos; pos = text.find(digits, pos + 1)) {
    bool before = pos == 0 || !std::isdigit(static_cast<unsigned char>(text[pos - 1]));
    size_t end = pos + digits.size();
    bool after = end >= text.size() || !std::isdigit(static_cast<unsigned char>(text[end]));
    if (before && after) return true;
  }
  return false;
}

// index selects the matching entry in mission.levels and must be in range; parseLevels makes sure
// of that by comparing the two level counts first.
Level parseLevel(const Node& n, const Mission& mission, size_t index,
                 const std::vector<Creature>& creatures) {
  n.object({"hunt", "maxRequiredOnScreen", "maxOthersOnScreen", "timeLimit", "start", "startYaw",
            "spawns", "hunters", "terrain"});
  auto hasCreature = [&](int kind) {
    return std::any_of(creatures.begin(), creatures.end(),
                       [&](const Creature& c) { return c.kind == kind; });
  };
  // Refuses kinds without a creature entry. The message check near the end depends on this, as it
  // uses the result of find_if without comparing it with end().
  auto creatureKind = [&](const Node& k) {
    int kind = parseKind(k);
    if (!hasCreature(kind)) k.fail("no entry in creatures.json for " + inQuotes(kindName(kind)));
    return kind;
  };

  Level lv;
  // Comes first because start, spawn points and hunters are all tested against the terrain's size
  // and water.
  lv.terrain = parseTerrain(n["terrain"]);
  std::vector<Node> hunt = n["hunt"].items(1, kObjectivePanels);
  for (const Node& h : hunt) {
    h.object({"kind", "count"});
    HuntEntry e;
    e.kind = creatureKind(h["kind"]);
    for (const HuntEntry& seen : lv.hunt) {
      if (seen.kind == e.kind)
        h["kind"].fail(inQuotes(kindName(e.kind)) + " is already in the hunt list");
    }
    e.count = h["count"].integer(1, 100);
    lv.hunt.push_back(e);
  }
  lv.maxRequiredOnScreen = n["maxRequiredOnScreen"].integer(1, 20);
  lv.maxOthersOnScreen = n["maxOthersOnScreen"].integer(0, 30);
  if (n.has("timeLimit")) {
    // The presence of the member is what makes a level timed; there is no separate flag in the
    // file.
    lv.timed = true;
    lv.timeLimit = n["timeLimit"].number(10, 3600);
  }
  lv.start = dryPoint(n["start"], lv.terrain);
  lv.startYaw = n.numberOr("startYaw", 0.0f, -360, 360);

  auto inHunt = [&](int kind) {
    return std::any_of(lv.hunt.begin(), lv.hunt.end(),
                       [&](const HuntEntry& e) { return e.kind == kind; });
  };
  for (const Node& s : n["spawns"].items(1, 64)) {
    s.object({"type", "kind", "position", "delayOnStart", "delayAfterDead", "singleInstance"});
    SpawnPoint p;
    p.type = static_cast<SpawnType>(s["type"].choice({"levelAnimals", "others"}));
    p.kind = creatureKind(s["kind"]);
    // The two spawn types split the kinds between them: a levelAnimals point may bring only kinds
    // on the hunt list, an others point only kinds that are not on it. The hunt list must
    // therefore be complete before the spawns are read.
    if (p.type == SpawnType::LevelAnimals && !inHunt(p.kind)) {
      s["kind"].fail("a levelAnimals point spawns only required kinds, and " +
                     inQuotes(kindName(p.kind)) + " is not in the hunt list");
    }
    if (p.type == SpawnType::Others && inHunt(p.kind)) {
      s["kind"].fail("an others point never spawns a required kind, and " +
                     inQuotes(kindName(p.kind)) + " is in the hunt list");
    }
    p.position = dryPoint(s["position"], lv.terrain);
    p.delayOnStart = s.numberOr("delayOnStart", 0.0f, 0, 600);
    p.delayAfterDead = s.numberOr("delayAfterDead", 0.0f, 0, 600);
    p.singleInstance = s.booleanOr("singleInstance", false);
    lv.spawns.push_back(p);
  }
  if (n.has("hunters")) {
    std::vector<Node> hs = n["hunters"].items(0, 16);
    if (!hs.empty() && !inHunt(kHunterKind)) {
      n["hunters"].fail(
          "placed hunters count as required kills, and \"hunter\" is not in the hunt list "
          "(an others point brings hunters as a mere threat)");
    }
    for (const Node& h : hs) {
      h.object({"position", "yaw", "damage", "inaccuracy", "aimHeight"});
      HunterPlacement hp;
      hp.position = dryPoint(h["position"], lv.terrain);
      hp.yaw = h.numberOr("yaw", 0.0f, -360, 360);
      hp.damage = h.numberOr("damage", 4.0f, 0, 100);
      hp.inaccuracy = h.numberOr("inaccuracy", 1.0f, 0, 45);
      hp.aimHeight = h.numberOr("aimHeight", 0.5f, 0, 3);
      lv.hunters.push_back(hp);
    }
  }

  {
    // Fingerprint of everything that depends on the ground: terrain, start, spawn positions and
    // hunter positions, in that order. Kinds, counts and delays are left out, so changing them
    // keeps the hash. It is taken from the parsed JSON, whose dump sorts members by name, so
    // spacing and member order in the file do not matter. An absent hunters list hashes like an
    // empty one.
    json ground = {n["terrain"].raw(), n["start"].raw(), json::array(), json::array()};
    // Reads the raw values without a check, which works only because the loops above have already
    // proved that each entry has a position.
    for (const auto& sp : n["spawns"].raw()) ground[2].push_back(sp["position"]);
    if (n.has("hunters")) {
      for (const auto& h : n["hunters"].raw()) ground[3].push_back(h["position"]);
    }
    lv.terrainHash = engine::fnv1a(ground.dump());
  }

  // Every required kill must be possible: a replacing point covers any count,
  // single-instance points and placed hunters one animal each.
  for (size_t i = 0; i < lv.hunt.size(); ++i) {
    const HuntEntry& e = lv.hunt[i];
    bool replacing = false;
    int once = 0;
    for (const SpawnPoint& p : lv.spawns) {
      // Others points are passed over, since only levelAnimals points count towards the required
      // kills.
      if (p.type != SpawnType::LevelAnimals || p.kind != e.kind) continue;
      if (p.singleInstance) {
        ++once;
      } else {
        replacing = true;
      }
    }
    // Placed hunters add to the single-instance points. With two such points and three placed
    // hunters, once is 5: a count of 5 passes and 6 is refused, unless a replacing point for
    // hunters exists too.
    if (e.kind == kHunterKind) once += static_cast<int>(lv.hunters.size());
    if (!replacing && once == 0) {
      hunt[i].fail("no levelAnimals point spawns " + inQuotes(kindName(e.kind)));
    }
    if (!replacing && once < e.count) {
      hunt[i].fail(std::to_string(e.count) + " " + std::string(kindName(e.kind)) +
                   " required, but the level can only ever hold " + std::to_string(once));
    }
  }

  // The objective message names what must be hunted.
  const MissionLevel& ml = mission.levels[index];
  for (size_t i = 0; i < lv.hunt.size(); ++i) {
    const HuntEntry& e = lv.hunt[i];
    auto it = std::find_if(creatures.begin(), creatures.end(),
                           [&](const Creature& c) { return c.kind == e.kind; });
    // For a count of 3 and the objective word "cow", the message "Hunt 3 cows" passes. The word
    // and the number are searched for separately, anywhere in the message.
    if (!containsWord(ml.message, it->objectiveWord) || !containsNumber(ml.message, e.count)) {
      hunt[i].fail("the objective message " + inQuotes(ml.message) + " does not say " +
                   std::to_string(e.count) + " " + it->objectiveWord);
    }
  }
  if (mission.name == kSurvivalMission) {
    if (!lv.timed) n.fail("survival levels are timed: missing member \"timeLimit\"");
    // The survival time stands in two files and must be the same in both. The cast cuts off
    // fractions, so 90.5 would equal a timeOrKill of 90; the comparison with floor refuses it.
    if (static_cast<int>(lv.timeLimit) != ml.timeOrKill ||
        lv.timeLimit != std::floor(lv.timeLimit)) {
      n["timeLimit"].fail("the clock of " + formatNumber(lv.timeLimit) +
                          " s differs from the mission's survival time of " +
                          std::to_string(ml.timeOrKill) + " s");
    }
  }
  return lv;
}

std::vector<MissionLevels> parseLevels(const Node& root, const std::vector<Mission>& missions,
                                       const std::vector<Creature>& creatures) {
  root.object({"missions"});
  std::vector<Node> entries = root["missions"].items(1, 32);
  // Results follow the order of missions.json, not the order of entries in levels.json: slot i
  // belongs to missions[i]. seen marks the filled slots, which finds both duplicates and, after
  // the loop, missions without levels.
  std::vector<MissionLevels> byMission(missions.size());
  std::vector<bool> seen(missions.size(), false);
  for (const Node& m : entries) {
    m.object({"mission", "levels"});
    Node nameNode = m["mission"];
    std::string name = nameNode.text();
    auto it = std::find_if(missions.begin(), missions.end(),
                           [&](const Mission& x) { return x.name == name; });
    if (it == missions.end()) nameNode.fail("unknown mission " + inQuotes(name));
    size_t mi = static_cast<size_t>(it - missions.begin());
    if (seen[mi]) nameNode.fail("a second entry for mission " + inQuotes(name));
    seen[mi] = true;
    // The count may be 0 here so that a wrong number is reported by the comparison below, which
    // names both counts.
    std::vector<Node> levels = m["levels"].items(0, 100);
    if (levels.size() != it->levels.size()) {
      m["levels"].fail(std::to_string(levels.size()) + " levels, but missions.json gives " +
                       inQuotes(name) + " " + std::to_string(it->levels.size()));
    }
    // This name is what Content::levelsOf searches by.
    byMission[mi].mission = name;
    for (size_t i = 0; i < levels.size(); ++i) {
      byMission[mi].levels.push_back(parseLevel(levels[i], *it, i, creatures));
    }
  }
  for (size_t i = 0; i < missions.size(); ++i) {
    if (!seen[i]) root["missions"].fail("no levels for mission " + inQuotes(missions[i].name));
  }
  return byMission;
}

// ---- daily rewards, banners, driving --------------------------------------------------------

std::vector<DailyReward> parseDailyRewards(const Node& root) {
  root.object({"days"});
  std::vector<DailyReward> out;
  for (const Node& d : root["days"].items(1, 31)) {
    d.object({"unit", "reward"});
    DailyReward r;
    // The unit is kept as text. The choice call after it only restricts the value to the two known
    // names.
    r.unit = d["unit"].text();
    (void)d["unit"].choice({"CASH", "GRENADE"});
    r.reward = d["reward"].integer(1, 1000000);
    out.push_back(r);
  }
  return out;
}

std::vector<Banner> parseBanners(const Node& root) {
  root.object({"banners"});
  std::vector<Banner> out;
  int total = 0;
  std::vector<Node> items = root["banners"].items(1, 32);
  for (const Node& b : items) {
    b.object({"image", "url", "priority"});
    Banner banner;
    banner.image = b["image"].text();
    banner.url = address(b["url"]);
    banner.priority = b.integerOr("priority", 100, 0, 10000);
    // Cannot overflow: 32 banners of at most 10000 add up to 320000. A single banner may have
    // weight 0, but a total of 0 is refused after the loop, as no banner would then carry any
    // weight.
    total += banner.priority;
    out.push_back(std::move(banner));
  }
  if (total == 0) root["banners"].fail("every banner has weight 0; give one a priority above 0");
  return out;
}

std::vector<DrivingLayout> parseDriving(const Node& root) {
  root.object({"layouts"});
  std::vector<DrivingLayout> out;
  // Exactly 16 layouts are required, and their names must run from "Level1" to "Level16" in file
  // order, so the entry at index i is always called "Level" followed by i + 1.
  std::vector<Node> layouts = root["layouts"].items(16, 16);
  for (size_t i = 0; i < layouts.size(); ++i) {
    const Node& l = layouts[i];
    l.object({"name", "roadWidth", "road", "obstacles"});
    DrivingLayout d;
    d.name = l["name"].text();
    std::string wanted = "Level" + std::to_string(i + 1);
    if (d.name != wanted)
      l["name"].fail("expected " + inQuotes(wanted) + ", found " + inQuotes(d.name));
    d.roadWidth = l["roadWidth"].number(3, 30);
    // At least two points are needed for the road to have a length.
    for (const Node& p : l["road"].items(2, 256)) d.road.push_back(p.vec2(-2000, 2000));
    if (l.has("obstacles")) {
      for (const Node& o : l["obstacles"].items(0, 256)) {
        o.object({"position", "size"});
        Obstacle ob;
        ob.position = o["position"].vec2(-2000, 2000);
        std::vector<Node> s = o["size"].items(3, 3);
        ob.size = {s[0].number(0.1, 50), s[1].number(0.1, 50), s[2].number(0.1, 50)};
        d.obstacles.push_back(ob);
      }
    }
    out.push_back(std::move(d));
  }
  return out;
}

// ---- names that are preference keys ---------------------------------------------------------

void checkKeyNames(const Content& c, const Node& missionsRoot, const Node& charactersRoot) {
  // Mission and gun names share one key space with the game's preferences, so a name equal to an
  // existing key would make two values overwrite each other.
  const auto& keys = gamePreferenceKeys();
  // The daily-reward calendar keeps its state under keys of its own prefix.
  auto isKey = [&](const std::string& name) {
    return std::find(keys.begin(), keys.end(), name) != keys.end() ||
           name.rfind(kCalendarKeyPrefix, 0) == 0;
  };
  for (size_t i = 0; i < c.missions.size(); ++i) {
    if (isKey(c.missions[i].name)) {
      // Walks the JSON again only to obtain a Node for the message. The limit of 100 lies above
      // the 32 missions and 64 guns the parsers accept, so this second reading cannot fail on the
      // count, and index i matches because the parsers append one item per entry.
      missionsRoot["missions"].items(0, 100)[i]["name"].fail(
          inQuotes(c.missions[i].name) + " is already a preference key of the game");
    }
  }
  for (size_t i = 0; i < c.characters.guns.size(); ++i) {
    const std::string& name = c.characters.guns[i].name;
    Node n = charactersRoot["guns"].items(0, 100)[i]["name"];
    if (isKey(name)) n.fail(inQuotes(name) + " is already a preference key of the game");
    // A gun and a mission may not share a name either, for the same reason.
    for (const Mission& m : c.missions) {
      if (m.name == name) n.fail(inQuotes(name) + " is already the name of a mission");
    }
  }
}

}  // namespace

// ---- public ------------------------------------------------------------------------------------

std::string_view kindName(int kind) {
  // A number outside the table gives an empty view instead of an error, so callers may pass an
  // unchecked kind.
  return kind >= 0 && kind < kKindCount ? kKindNames[static_cast<size_t>(kind)]
                                        : std::string_view{};
}

std::optional<int> kindFromName(std::string_view name) {
  for (size_t i = 0; i < kKindNames.size(); ++i) {
    // The comparison is exact and case-sensitive: "deerStag" is found, "deerstag" is not.
    if (kKindNames[i] == name) return static_cast<int>(i);
  }
  return std::nullopt;
}

// Returns null when the content has no entry for the kind. Otherwise the pointer leads into this
// Content's own vector and is valid only while the Content lives and that vector is left
// unchanged; levelsOf and gun follow the same rule.
const Creature* Content::creature(int kind) const {
  for (const Creature& c : creatures) {
    if (c.kind == kind) return &c;
  }
  return nullptr;
}

const MissionLevels* Content::levelsOf(std::string_view name) const {
  for (const MissionLevels& m : levels) {
    if (m.mission == name) return &m;
  }
  return nullptr;
}

const Gun* Content::gun(std::string_view name) const {
  for (const Gun& g : characters.guns) {
    if (g.name == name) return &g;
  }
  return nullptr;
}

const std::vector<std::string>& gamePreferenceKeys() {
  // Built once, on the first call, and shared by reference afterwards. checkKeyNames knows only
  // the keys listed here, so a new preference key has to be added for clashing mission or gun
  // names to be refused.
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> k;
    for (std::string_view v :
         {MissionManager::kCurrentUnLockedMissionKey, MissionManager::kUpdateReferenceSetKey,
          MissionManager::kObjectiveKey, StoreManager::kTotalCoinsKey,
          StoreManager::kSetInitialCurrencyKey, StoreManager::kTotalXPKey,
          AnimalsStoreController::kEquipedKey, AnimalsStoreController::kTotalGrenadesKey,
          AnimalsStoreController::kSetWeaponsRefKey, SoundManager::kMusicKey,
          SoundManager::kSoundKey, UltimatePluginManager::kRemoveAdsKey}) {
      k.emplace_back(v);
    }
    // Keys of the menus and the level's settings.
    for (const char* v :
         {"Sensitivity", "Music", "Sound", "Level2_RateUs", "Level5_RateUs", "Level8_RateUs",
          "hasUnlockAnimal", "PrivacyPolicy", "unlockedAll", "DrivingLevel"}) {
      k.emplace_back(v);
    }
    return k;
  }();
  return keys;
}

std::optional<Content> loadContent(const std::filesystem::path& dir, std::string& error) {
  return parseContent(
      dir,
      [&dir](std::string_view leaf) -> std::optional<std::string> {
        // Passing an error code keeps the file test from throwing; a missing file then simply
        // counts as not regular and yields an empty result.
        std::error_code ec;
        const std::filesystem::path file = dir / leaf;
        // Only a regular file: a FIFO or a device would block or never end.
        if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
        std::ifstream in(file, std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream text;
        // Copies the whole file in binary mode, without translating line ends. An empty file gives
        // an empty string, not an empty optional, and is later reported as invalid JSON.
        text << in.rdbuf();
        return std::move(text).str();
      },
      error);
}

std::optional<Content> parseContent(const std::filesystem::path& dir, const FileReader& read,
                                    std::string& error) {
  try {
    Content c;
    // Each File stays alive until the end of the try block. This matters for missions and
    // characters, which checkKeyNames reads again to point its messages at the right member.
    File links = readFile(dir, "links.json", read);
    c.links = parseLinks(links.root());
    File creatures = readFile(dir, "creatures.json", read);
    c.creatures = parseCreatures(creatures.root());
    File characters = readFile(dir, "characters.json", read);
    c.characters = parseCharacters(characters.root());
    File missions = readFile(dir, "missions.json", read);
    c.missions = parseMissions(missions.root());
    // Needs both missions and guns, so it can run no earlier than this.
    checkKeyNames(c, missions.root(), characters.root());
    File levels = readFile(dir, "levels.json", read);
    c.levels = parseLevels(levels.root(), c.missions, c.creatures);
    File daily = readFile(dir, "dailyRewards.json", read);
    c.dailyRewards = parseDailyRewards(daily.root());
    File banners = readFile(dir, "banners.json", read);
    c.banners = parseBanners(banners.root());
    File driving = readFile(dir, "driving.json", read);
    c.driving = parseDriving(driving.root());
    // Reached only when every file has passed, so an empty error string goes together with a
    // returned Content.
    error.clear();
    return c;
  } catch (const ContentError& e) {
    error = e.message;
    return std::nullopt;
  }
}

}  // namespace savanna::content
