#pragma once

#include <vector>

#include "assetgen/Picture.h"

namespace platform {
class XmlElement;
}  // namespace platform

namespace assetgen {

// The pictures that are words, each drawn twice: under its name in Chinese and under the name
// with "_en" before any frame index in English. The texts and sizes come from the word list
// (assets/drawing/words.xml):
//   <word name style size zh en/>            one word; style "banner", "title", "label",
//                                            "tier_label" or "button"
//   <gapped name size gap zh en zhShift enShift/>
//                                            a label with a gap for a number: each text is
//                                            "before|after"; the gap's centre lies `shift` points
//                                            right of the picture's centre
//   <tiers name size><tier zh en fill outline/>...</tiers>
//                                            frames 1, 2, ... of the name, each in its colours
//   <logo name size zh en/>                  the title: a crystal cluster over the name
class WordPictures {
public:
    WordPictures() = delete;

    // Throws std::invalid_argument for an element or style the list may not hold.
    static void draw(const platform::XmlElement& words, std::vector<Picture>& pictures);
};

}  // namespace assetgen
