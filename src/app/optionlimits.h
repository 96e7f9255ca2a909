#pragma once

// Bounds the Options page's plot controls share with their handlers.

namespace kv::form {

constexpr int kMinPlotLineWidth = 2;
constexpr int kMaxPlotLineWidth = 20;

} // namespace kv::form
