#pragma once

// A block longer than the one its subject was prepared for must sound like the same input fed in
// blocks the subject was prepared for: whatever slices the long block, the output is the same.
// Each test binary includes this header once and instantiates the suite for its own subjects, in
// namespace tw::test:
//   INSTANTIATE_TYPED_TEST_SUITE_P (OversizedBlock, OversizedBlock, Subjects, TypeIndexNames);
// where Subjects is a ::testing::Types<...> alias (the macro cannot take the commas); the subjects'
// type names tell the tests apart in CTest ("OversizedBlock.SoundsLike...<oversized::Gain>").
// A subject is a type with
//   using Target = ...;                             what processes the audio
//   static std::unique_ptr<Target> make();          one instance, prepared for preparedBlock samples
//   static juce::AudioBuffer<float> input();        what both instances process
//   static void process (Target&, juce::AudioBuffer<float>& section);   one call, in place
//   static constexpr int preparedBlock, oversizedBlock, referenceBlock;
//   static constexpr float tolerance;               0: sample for sample the same
// and, where the design gives the output in closed form, static void expectDesign (input, output).

#include <gtest/gtest.h>

#include "AudioTestUtils.h"
#include "TestHelpers.h"

#include <type_traits>

namespace tw::test
{
template <typename Subject>
void processInSections (typename Subject::Target& target, juce::AudioBuffer<float>& buffer, int sectionLength)
{
    for (int start = 0; start < buffer.getNumSamples(); start += sectionLength)
    {
        const auto length = juce::jmin (sectionLength, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> section (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        Subject::process (target, section);
    }
}

template <typename, typename = void>
struct HasDesign : std::false_type
{
};

template <typename Subject>
struct HasDesign<Subject, std::void_t<decltype (&Subject::expectDesign)>> : std::true_type
{
};

template <typename Subject>
class OversizedBlock : public ::testing::Test
{
    // A processor among the subjects finds no user presets and touches no user configuration.
    IsolatedHome home;
};

TYPED_TEST_SUITE_P (OversizedBlock);

TYPED_TEST_P (OversizedBlock, SoundsLikeBlocksOfThePreparedSize)
{
    using Subject = TypeParam;
    static_assert (Subject::oversizedBlock > Subject::preparedBlock);
    static_assert (Subject::referenceBlock <= Subject::preparedBlock);

    const auto input = Subject::input();
    ASSERT_GE (input.getNumSamples(), Subject::oversizedBlock);
    auto oversized = input;
    auto reference = input;
    processInSections<Subject> (*Subject::make(), oversized, Subject::oversizedBlock);
    processInSections<Subject> (*Subject::make(), reference, Subject::referenceBlock);

    ASSERT_TRUE (allFinite (oversized));
    EXPECT_GT (maxDifference (oversized, input), 0.0f) << "the subject must change its input";
    EXPECT_TRUE (matchWithin (oversized, reference, Subject::tolerance));

    if constexpr (HasDesign<Subject>::value)
        Subject::expectDesign (input, oversized);
}

REGISTER_TYPED_TEST_SUITE_P (OversizedBlock, SoundsLikeBlocksOfThePreparedSize);

} // namespace tw::test
