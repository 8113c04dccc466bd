/*
 * Maps the renderer's libsndfile tag ids to TagLib property names, builds an ID3v2 tag from them,
 * then switches its text and comment frames to UTF-8. Which file class opens the finished file,
 * and how it is saved, depends on the format's container.
 */
#include "TextTags.h"

#include "Renderer.h"

#include <qmrk_gui/qmrk_gui.h>
#include <sndfile.h>
#include <taglib/aifffile.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tpropertymap.h>
#include <taglib/wavfile.h>

namespace tw::render
{
namespace
{
/** TagLib's name for each text tag the renderer copies (libsndfile's ids). */
const char* propertyName (int tag)
{
    // The writing program's tag goes in as ENCODING; an id with no name here gives nullptr, and
    // fill leaves it out.
    switch (tag)
    {
        case SF_STR_TITLE:
            return "TITLE";
        case SF_STR_COPYRIGHT:
            return "COPYRIGHT";
        case SF_STR_SOFTWARE:
            return "ENCODING";
        case SF_STR_ARTIST:
            return "ARTIST";
        case SF_STR_COMMENT:
            return "COMMENT";
        case SF_STR_DATE:
            return "DATE";
        case SF_STR_ALBUM:
            return "ALBUM";
        case SF_STR_LICENSE:
            return "LICENSE";
        case SF_STR_TRACKNUMBER:
            return "TRACKNUMBER";
        case SF_STR_GENRE:
            return "GENRE";
        default:
            return nullptr;
    }
}

/** Sets the tag's texts to exactly the given ones, stored as UTF-8. */
void fill (TagLib::ID3v2::Tag& tag, const Metadata& metadata)
{
    // A fresh map, so setProperties removes every text the metadata does not name; a repeated id
    // keeps only its last text.
    TagLib::PropertyMap properties;
    for (const auto& [id, text] : metadata)
        if (const auto* name = propertyName (id);
            name != nullptr && qmrk_gui::isValidUtf8Text (text.data(), text.size()))
            properties.replace (name, TagLib::StringList (TagLib::String (text, TagLib::String::UTF8)));

    // The encoding pass must come after this call, because this is where the frames are created.
    tag.setProperties (properties);

    // TagLib starts new frames in Latin-1; UTF-8 holds every text as it came.
    for (auto* frame : tag.frameList())
    {
        // Only text and comment frames carry an encoding; other frames are left as they are.
        if (auto* textFrame = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame*> (frame))
            textFrame->setTextEncoding (TagLib::String::UTF8);
        else if (auto* comment = dynamic_cast<TagLib::ID3v2::CommentsFrame*> (frame))
            comment->setTextEncoding (TagLib::String::UTF8);
    }
}
} // namespace

bool writeUnicodeTags (const juce::File& file, const OutputFormat& format, const Metadata& metadata)
{
    const auto name = file.getFullPathName().toStdString();

    switch (format.container)
    {
        case SF_FORMAT_MPEG:
        {
            // false: TagLib reads no audio properties, only the tags.
            TagLib::MPEG::File mpeg (name.c_str(), false);
            if (!mpeg.isValid())
                return false;
            // true creates the ID3v2 tag when the file has none yet.
            fill (*mpeg.ID3v2Tag (true), metadata);
            // StripOthers drops the ID3v1 tag that libsndfile may have written, leaving the UTF-8
            // ID3v2.4 tag alone.
            return mpeg.save (TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v4);
        }
        case SF_FORMAT_WAV:
        {
            TagLib::RIFF::WAV::File wav (name.c_str(), false);
            if (!wav.isValid())
                return false;
            fill (*wav.ID3v2Tag(), metadata);
            // The INFO chunk libsndfile wrote stays as it is, byte for byte.
            return wav.save (TagLib::RIFF::WAV::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4);
        }
        case SF_FORMAT_AIFF:
        {
            TagLib::RIFF::AIFF::File aiff (name.c_str(), false);
            if (!aiff.isValid())
                return false;
            fill (*aiff.tag(), metadata);
            return aiff.save (TagLib::ID3v2::v4);
        }
        default:
            // Ogg Vorbis, Opus and FLAC need nothing, so this counts as success.
            return true;
    }
}

} // namespace tw::render
