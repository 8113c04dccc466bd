#pragma once

#include "SoundFile.h"

namespace tw::render
{
/**
    Gives a finished file tags that carry any text intact where libsndfile's own cannot: MP3 gets
    an ID3v2.4 tag in UTF-8 in place of the ID3v1 tag that non-ASCII text otherwise falls back to,
    and WAV and AIFF get an ID3v2 chunk beside their INFO and text chunks, whose texts have no
    defined encoding. The other formats store UTF-8 Vorbis comments already and are left alone.
    Text that is not well-formed UTF-8 stays out of the new tag. False when the file could not be
    tagged; true also when it needed nothing.
*/
bool writeUnicodeTags (const juce::File& file, const OutputFormat& format, const Metadata& metadata);

} // namespace tw::render
