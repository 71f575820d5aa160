/*
 * Creates the named objects that screens are made of. Each builder makes a child, gives it a
 * RectLayout that is either placed by a Place or stretched over the parent, adds the drawing
 * components, and returns the part a caller is likely to adjust. Nothing is remembered between
 * calls, so makeRound and caption find a button's parts again from its structure.
 */
#include "scenes/UiBuilder.h"

#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectLayout.h"

namespace savanna::scenes::ui {

namespace {

// The engine is reached through the parent, so the parent must not be null. Only canvas takes the
// engine directly and can therefore build a root.
engine::Object* child(engine::Object* parent, const std::string& name, bool active = true) {
  return parent->engine().createObject(name, parent, active);
}

// Both anchors share one point, so the size delta is the rectangle's full size. For topRight(10,
// 20, 100, 50) the anchor and pivot are (1, 1) and the offset is (-10, -20), which puts the top
// right corner 10 left of and 20 below the parent's.
void placeRect(engine::Object* o, const Place& p) {
  auto* r = o->addComponent<engine::RectLayout>();
  r->setAnchors(p.anchor, p.anchor);
  r->setPivot(p.pivot);
  r->setAnchoredPosition(p.offset);
  r->setSizeDelta(p.size);
}

void stretch(engine::Object* o) {
  o->addComponent<engine::RectLayout>()->stretchToParent();
}

}  // namespace

engine::Object* canvas(engine::Engine& e, const std::string& name, int sortOrder,
                       engine::Object* parent, bool active) {
  engine::Object* o = e.createObject(name, parent, active);
  auto* c = o->addComponent<engine::Canvas>();
  c->setReferenceSize(kReference);
  c->setSortOrder(sortOrder);
  stretch(o);
  return o;
}

engine::Object* rect(engine::Object* parent, const std::string& name, const Place& place,
                     bool active) {
  engine::Object* o = child(parent, name, active);
  placeRect(o, place);
  return o;
}

engine::Object* layer(engine::Object* parent, const std::string& name, bool active) {
  engine::Object* o = child(parent, name, active);
  stretch(o);
  return o;
}

engine::Image* backdrop(engine::Object* parent, const std::string& name, engine::Color color) {
  engine::Object* o = child(parent, name);
  stretch(o);
  auto* img = o->addComponent<engine::Image>();
  img->setColor(color);
  return img;
}

engine::Image* panel(engine::Object* parent, const std::string& name, const Place& place,
                     engine::Color color, bool active) {
  engine::Object* o = rect(parent, name, place, active);
  auto* img = o->addComponent<engine::Image>();
  // The sprite carries the gold edge, so a panel adds no child of its own:
  // scripts that address a panel's children by position find only the caller's.
  img->setSpriteId("ui/panel");
  // Sliced drawing keeps the sprite's border at its own thickness while the middle stretches, so
  // the edge looks alike on panels of different sizes.
  img->setType(engine::ImageType::Sliced);
  img->setColor(color);
  return img;
}

engine::Image* dialogPanel(engine::Object* parent, const std::string& name, const Place& place,
                           bool active) {
  engine::Image* img = panel(parent, name, place, color::kPanelSolid, active);
  // Replaces the sprite that panel() set; the sliced type and the opaque colour stay.
  img->setSpriteId("ui/dialog");
  return img;
}

engine::Image* image(engine::Object* parent, const std::string& name, const Place& place,
                     const std::string& sprite, engine::Color color) {
  engine::Object* o = rect(parent, name, place);
  auto* img = o->addComponent<engine::Image>();
  img->setSpriteId(sprite);
  img->setColor(color);
  // Pictures ignore raycasts, so an icon laid over a button does not swallow its taps.
  img->setRaycastTarget(false);
  return img;
}

engine::Text* label(engine::Object* parent, const std::string& name, const std::string& text,
                    const Place& place, int fontSize, bool bold, engine::TextAlignment align) {
  engine::Object* o = rect(parent, name, place);
  auto* t = o->addComponent<engine::Text>();
  t->setText(text);
  t->setFontSize(fontSize);
  t->setFontId(bold ? kBoldFont : kFont);
  t->setAlignment(align);
  t->setColor(color::kText);
  return t;
}

engine::Button* button(engine::Object* parent, const std::string& name, const std::string& text,
                       const Place& place, engine::Color color, int fontSize) {
  engine::Object* o = rect(parent, name, place);
  // The picture sits on the button's own object, which is where makeRound looks for it.
  auto* img = o->addComponent<engine::Image>();
  img->setSpriteId("ui/button");
  img->setType(engine::ImageType::Sliced);
  img->setColor(color);
  auto* b = o->addComponent<engine::Button>();
  // The name "Label" is what caption() searches for, so the two must change together.
  engine::Object* l = child(o, "Label");
  stretch(l);
  auto* t = l->addComponent<engine::Text>();
  t->setText(text);
  t->setFontSize(fontSize);
  t->setFontId(kBoldFont);
  t->setAlignment(engine::TextAlignment::MiddleCenter);
  t->setColor(color::kText);
  return b;
}

void makeRound(engine::Button* button) {
  // A null button or one without a picture is left alone. Only the sprite changes; the type and
  // colour stay as button() set them.
  if (auto* img = button ? button->getComponent<engine::Image>() : nullptr)
    img->setSpriteId("ui/round");
}

// Returns null for a null button, a missing "Label" child or a child without text, so callers can
// test a single result.
engine::Text* caption(engine::Button* button) {
  if (!button) return nullptr;
  engine::Object* l = button->object().find("Label");
  return l ? l->getComponent<engine::Text>() : nullptr;
}

engine::Image* bar(engine::Object* parent, const std::string& name, const Place& place,
                   engine::Color color, float fill, engine::FillMethod method) {
  engine::Object* o = rect(parent, name, place);
  auto* track = o->addComponent<engine::Image>();
  track->setColor(color::kDark);
  track->setRaycastTarget(false);
  // The fill is stretched over the whole track, and its fill amount decides how much of it is
  // drawn: 0.25 shows a quarter. Returning this image lets a caller move the bar without looking
  // up the child.
  engine::Object* f = child(o, "Fill");
  stretch(f);
  auto* img = f->addComponent<engine::Image>();
  img->setType(engine::ImageType::Filled);
  img->setFillMethod(method);
  img->setFillAmount(fill);
  img->setColor(color);
  img->setRaycastTarget(false);
  return img;
}

}  // namespace savanna::scenes::ui
