// Saves the frame just drawn as a PNG; --screenshot and the render tests use it.
// Call after Engine::Step and before Window::Present, while the frame is still in the back buffer.
#pragma once

#include <filesystem>

namespace shoreline {

// False (and a logged reason) without a GL context or when the file cannot be written.
bool SaveScreenshot(const std::filesystem::path& file);

} // namespace shoreline
