#pragma once

// A side of a search: side A shows on the left, side B on the right.

#include <cstdint>

namespace kv {

// The values are the side numbers the tables and the server use.
enum class Side : std::uint8_t { Left = 1, Right = 2 };

// A request's data set number: 1 is side A; 2 is side B, and so is 3, side B from the compare corpus.
constexpr Side datasetside(int dataset)
{
    return dataset == 1 ? Side::Left : Side::Right;
}

} // namespace kv
