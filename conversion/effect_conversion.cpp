#include "conversion/effect_conversion.h"

#include <cstdint>

#include "conversion/choice_math.h"
#include "conversion/source_layout.h"

namespace qvx {

// Columns: parameters 1 to 8, then the mix.
const EffectDefaultTable kEffectDefaults = {{
    {0, 0, 0, 0, 0, 0, 0, 0, 0.166f},                            // none
    {0.54f, 0.6f, 0.92f, 0.19f, 0, 0, 0, 0, 0.166f},             // monodelay
    {0.67f, 0.57f, 0.69f, 0.5f, 0.91f, 0.19f, 0, 1, 0.166f},     // stereodelay
    {0.1f, 0.75f, 0, 0.1f, 0.75f, 0, 0, 0, 0.166f},              // comb
    {0.69f, 0.79f, 0.09f, 0.97f, 0.06f, 0, 0.75f, 0, 0.11f},     // reverb
    {0.481f, 0.44f, 0.42f, 0.36f, 0.98f, 0, 0, 0, 0.166f},       // chorus
    {0.41f, 0.34f, 0.65f, 0.35f, 0.56f, 0.36f, 0, 0, 0.37f},     // chorusdelay
    {0.15f, 1, 0.43f, 0.91f, 0, 0.92f, 0.19f, 0, 0.25f},         // flanger
    {0.5f, 0.53f, 0.57f, 0.85f, 0.44f, 0.91f, 0.68f, 0, 0.5f},   // phaser
    {0, 1, 0.48f, 0.5f, 0, 0, 0, 0, 1},                          // wahwah
    {0.88f, 0.72f, 0.57f, 0.46f, 0.81f, 0.28f, 0.5f, 0, 0.89f},  // distort
    {0.52f, 0.95f, 1, 0.45f, 0, 0, 0, 0, 0.166f},                // lowfi
    {0, 0, 0.5f, 0.5f, 0.5f, 0, 0, 0, 0.166f},                   // ampsim
    {0, 0, 0, 1, 0, 0, 0, 0, 1},                                 // waveshaper
    {1, 0.24f, 0.31f, 0.92f, 0.19f, 0, 0, 0, 0.166f},            // widener
    {1, 0.48f, 0, 0, 0, 0, 0, 0, 1},                             // autopan
    {0.46f, 0.7f, 0, 0, 0.333333f, 0, 0, 0, 1},                  // gater
    {0.75f, 0, 0, 0.5f, 0, 0, 0, 0, 1},                          // bass
    {0, 0.5f, 0, 0, 0, 0, 0, 0, 1},                              // filter
    {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0, 0, 0, 0.53f},              // eq
    {0.5f, 0.29f, 0.2f, 0.2f, 0.5f, 0, 0, 0, 1},                 // compressor
    {0.49f, 0.36f, 0.685f, 0.34f, 0.855f, 1, 0, 0, 0.166f},      // ensemble
    {0, 0, 0.5f, 0.5f, 0.5f, 0, 0, 0, 0.166f},                   // cab
    {0, 0.5f, 0, 0, 0, 1, 0, 0.5f, 1},                           // multidistort
    {0, 0.25f, 1, 0.5f, 0.2f, 0.25f, 0, 0, 1},                   // autowah
}};

namespace {

struct SlotSources {
    int slot;
    std::size_t type, mix;
    std::size_t leftGate, rightGate;
};
constexpr SlotSources kSlot1 = {1, source::fx1Type, source::fx1Mix, source::fx1Parameter6, source::fx1Parameter7};
constexpr SlotSources kSlot2 = {2, source::fx2Type, source::fx2Mix, source::fx2Parameter6, source::fx2Parameter7};

void writeDefaults(PropertySet& properties) {
    for (const int slot : {1, 2})
        for (std::size_t type = 0; type < kEffectTypeCount; ++type) {
            const EffectSlotRow row = effectSlotRow(slot, type);
            for (std::size_t column = 0; column < kEffectColumns; ++column)
                if (row[column] >= 0)
                    properties.values[static_cast<std::size_t>(row[column])] = kEffectDefaults[type][column];
        }
}

// Step k of a 16-step pattern is bit k-1; only the low 16 bits count.
void writeGatePattern(PropertySet& properties, std::size_t firstStep, float source) {
    const float scaled = source * 65535.9f;
    const auto pattern = static_cast<std::uint32_t>(truncateTowardZero(scaled));
    for (std::size_t k = 0; k < position::gateSteps; ++k) {
        const bool on = (pattern >> k) & 1u;
        properties.values[firstStep + k] = on ? 1.0f : 0.0f;
        properties.setText(firstStep + k, on ? "true" : "false");
    }
}

void convertSlot(const ProgramRecord& program, PropertySet& properties, const SlotSources& slot) {
    const auto& src = program.params;
    const std::size_t type = selectedEffectRow(src[slot.type]);
    const EffectSlotRow row = effectSlotRow(slot.slot, type);
    for (std::size_t column = 0; column < kEffectMixColumn; ++column)
        if (row[column] >= 0)
            properties.values[static_cast<std::size_t>(row[column])] =
                src[source::effectParameter(slot.slot, static_cast<int>(column) + 1)];
    properties.values[static_cast<std::size_t>(row[kEffectMixColumn])] = src[slot.mix];

    if (type == static_cast<std::size_t>(kGaterType)) {
        writeGatePattern(properties, position::gateLeftFirst, src[slot.leftGate]);
        writeGatePattern(properties, position::gateRightFirst, src[slot.rightGate]);
    }
}

enum class Quantiser : std::uint8_t { Q, Phaser };

// Stepped effect parameters: slot-1 positions with their number of steps.
struct SteppedParameter {
    std::int32_t position;
    float steps;
    Quantiser rule;
};
constexpr std::array<SteppedParameter, 12> kSteppedParameters = {{
    {292, 14.99f, Quantiser::Q},      // monodelay_1
    {299, 14.99f, Quantiser::Q},      // stereodelay_1
    {300, 14.99f, Quantiser::Q},      // stereodelay_2
    {310, 30.99f, Quantiser::Q},      // comb_4
    {314, 30.99f, Quantiser::Q},      // comb_8
    {332, 14.99f, Quantiser::Q},      // chorusdelay_5
    {337, 30.99f, Quantiser::Q},      // flanger_3
    {342, 7.99f, Quantiser::Phaser},  // phaser_1
    {346, 30.99f, Quantiser::Q},      // phaser_5
    {351, 30.99f, Quantiser::Q},      // wahwah_3
    {384, 30.99f, Quantiser::Q},      // autopan_2
    {385, 30.99f, Quantiser::Q},      // gater_1
}};

void quantiseSteppedParameters(PropertySet& properties) {
    for (const std::int32_t shift : {0, kSlot2Offset})
        for (const SteppedParameter& p : kSteppedParameters) {
            float& value = properties.values[static_cast<std::size_t>(p.position + shift)];
            // phaser_1 is widened before the multiply, unlike Q.
            const std::int32_t n = p.rule == Quantiser::Phaser
                                       ? truncateTowardZero(static_cast<double>(value) * 7.99 + 0.001)
                                       : quantise(value, p.steps);
            value = static_cast<float>(n);
        }
}

}  // namespace

std::size_t selectedEffectRow(float typeParameter) {
    const float product = typeParameter * source::effectTypeSteps;
    return clampedIndex(static_cast<double>(product) + 0.0001, kEffectTypeCount);
}

void convertEffects(const ProgramRecord& program, PropertySet& properties) {
    writeDefaults(properties);
    convertSlot(program, properties, kSlot1);
    convertSlot(program, properties, kSlot2);
    quantiseSteppedParameters(properties);
}

}  // namespace qvx
