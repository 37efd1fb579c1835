#pragma once
// The play scene's interface, the recording canvas and the launch scene, written as JSON from
// small builders (panel, button, label, ...) so the whole design keeps one look.
#include <nlohmann/json.hpp>

namespace scenegen {

using Json = nlohmann::ordered_json;

/// The play scene's "Canvas" as an object-template file (content/resources/UI/PlayCanvas.json).
Json playCanvas();
/// The recording canvas with its frames, finger marks and borders (UI/RecordCutoutCanvas.json).
Json recordCutoutCanvas();
/// Scene 0 (content/scenes/launch.json): the consent panel and the loading cover.
Json launchScene();

/// The text written to a file: the JSON indented by one space, with a final newline.
std::string fileText(const Json& j);

}  // namespace scenegen
