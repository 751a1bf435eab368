// Writes compiled vector drawings for tests (the program itself holds no writer of the format).
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace graphics_test
{
// Writes drawings for the tests: code bytes and float operands kept apart, as the format keeps them.
struct Drawing
{
    float width = 100, height = 100;
    uint8_t version = 0;
    std::vector<float> floats;
    std::vector<uint8_t> code;

    Drawing &Op(std::initializer_list<uint8_t> p_bytes)
    {
        code.insert(code.end(), p_bytes);
        return *this;
    }
    Drawing &F(std::initializer_list<float> p_values)
    {
        floats.insert(floats.end(), p_values);
        return *this;
    }
    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> t_bytes = {'Q', 'V', 'D', version};
        auto t_u32 = [&](uint32_t v) {
            for (int i = 0; i < 4; i++)
                t_bytes.push_back(uint8_t(v >> (8 * i)));
        };
        auto t_f32 = [&](float f) {
            uint32_t v;
            std::memcpy(&v, &f, 4);
            t_u32(v);
        };
        t_f32(width);
        t_f32(height);
        t_u32(uint32_t(floats.size()));
        for (float f : floats)
            t_f32(f);
        t_u32(uint32_t(code.size()));
        t_bytes.insert(t_bytes.end(), code.begin(), code.end());
        return t_bytes;
    }
};
} // namespace graphics_test
