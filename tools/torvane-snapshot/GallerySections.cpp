#include "Gallery.h"

namespace torvane::snapshot
{
GallerySections getGallerySections()
{
    GallerySections sections;
    // One line per owner's section file.
    for (auto owner : { getLookAndFeelSections, getTypeAndArtSections, getHeaderFooterSections })
        for (auto& section : owner())
            sections.push_back (std::move (section));
    return sections;
}
} // namespace torvane::snapshot
