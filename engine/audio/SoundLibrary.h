#pragma once
// Sound clips synthesised from small descriptions under <assets>/sounds/NAME.json:
//   {"volume": 0.5, "segments": [{"wave": "square", "from": 880, "to": 440, "seconds": 0.08}, ...]}
// waves: "square", "triangle", "saw", "sine", "noise". Each segment fades out at its end.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/audio/Audio.h"

namespace engine {

class SoundLibrary {
public:
    explicit SoundLibrary(platform::Audio& audio) : audio_(audio) {}

    void loadFolder(const std::filesystem::path& folder);
    // Synthesises one clip; nothing (and `error` set) for a malformed description.
    static std::optional<platform::Pcm> synthesize(const nlohmann::json& description, std::string& error);
    // Id of the named clip, or 0.
    platform::SoundId get(const std::string& name) const;
    platform::Audio& audio() const { return audio_; }

private:
    platform::Audio& audio_;
    std::map<std::string, platform::SoundId> sounds_;
};

}  // namespace engine
