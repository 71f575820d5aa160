/*
 * Checks which camera the engine reports as the main one while tags, activity, destruction and
 * scene switches change the candidates. The rule that emerges is that the oldest camera wins among
 * those that are tagged, active through their parents and not marked for destruction. Most answers
 * are read straight after a change; frames are stepped where a destruction or a scene load has to
 * be carried out.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"

using namespace engine;
using enginetest::kFrame;

namespace {

// Makes a camera on an object of its own and returns the component, which belongs to the engine. A
// null parent puts the object at the root.
Camera* addCamera(Engine& e, const char* name, bool tagged, Object* parent = nullptr) {
  Object* o = e.createObject(name, parent);
  if (tagged) o->setTag(Camera::kMainCameraTag);
  return o->addComponent<Camera>();
}

}  // namespace

// The main camera follows every change that makes a camera count or not,
// at once and without a frame in between.
TEST(MainCamera, FollowsTagsActivityAndDestruction) {
  Engine e;
  EXPECT_EQ(Camera::main(e), nullptr);

  // Made before the others on purpose: once it gets the tag further down, its age puts it ahead of
  // them.
  Camera* untagged = addCamera(e, "Spare", false);
  EXPECT_EQ(Camera::main(e), nullptr) << "a camera needs the tag";

  Object* rig = e.createObject("Rig");
  Camera* first = addCamera(e, "Eye", true, rig);
  Camera* second = addCamera(e, "Backup", true);
  EXPECT_EQ(Camera::main(e), first) << "the first made wins";

  rig->setActive(false);
  EXPECT_EQ(Camera::main(e), second) << "a camera under an inactive parent does not count";
  rig->setActive(true);
  EXPECT_EQ(Camera::main(e), first);

  first->object().setTag("Untagged");
  EXPECT_EQ(Camera::main(e), second) << "untagging takes it out";
  untagged->object().setTag(Camera::kMainCameraTag);
  EXPECT_EQ(Camera::main(e), untagged) << "tagging an older camera puts it first";
  // Changes nothing yet, as the older camera still wins, but it makes this one the next in line
  // when that camera is destroyed.
  first->object().setTag(Camera::kMainCameraTag);

  e.destroy(untagged);
  EXPECT_EQ(Camera::main(e), first) << "a camera marked for destruction is out at once";
  e.destroy(rig);
  EXPECT_EQ(Camera::main(e), second) << "so is one under a doomed parent";
  // Here the marked objects really go, and the answer must stay as it was when they were only
  // marked.
  e.step(kFrame);
  EXPECT_EQ(Camera::main(e), second);

  e.destroy(&second->object());
  e.step(kFrame);
  EXPECT_EQ(Camera::main(e), nullptr);
  Camera* fresh = addCamera(e, "Fresh", true);
  EXPECT_EQ(Camera::main(e), fresh);
}

// Objects made inactive and the cameras of a scene that is left.
TEST(MainCamera, InactiveCamerasAndSceneSwitches) {
  Engine e;
  Object* hidden = e.createObject("Hidden", nullptr, false);
  hidden->setTag(Camera::kMainCameraTag);
  Camera* cam = hidden->addComponent<Camera>();
  EXPECT_EQ(Camera::main(e), nullptr) << "created inactive";
  hidden->setActive(true);
  EXPECT_EQ(Camera::main(e), cam);

  e.registerScene("A", [](Engine& en) { addCamera(en, "SceneCamera", true); });
  e.registerScene("B", [](Engine&) {});
  // The switch happens at the end of the next step and destroys `cam` with its object, so that
  // pointer must not be used from here on.
  e.loadScene("A");
  e.step(kFrame);
  Camera* sceneCam = Camera::main(e);
  ASSERT_NE(sceneCam, nullptr);
  EXPECT_EQ(sceneCam->object().name(), "SceneCamera") << "the camera left behind is gone";
  e.loadScene("B");
  e.step(kFrame);
  EXPECT_EQ(Camera::main(e), nullptr);
}
