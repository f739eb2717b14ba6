/*
 * Joins the section lists of the separate builders into the one list that the program's gallery
 * mode paints. The builders are declared here by hand, so their definitions are bound only when
 * the program is linked.
 */
#include "Gallery.h"

namespace torvane::snapshot
{
// Each owner's sections, from its own Gallery*.cpp: declare the builder here and list it below.
GallerySections getLookAndFeelSections();
GallerySections getTypeAndArtSections();
GallerySections getAlertSections();
GallerySections getBrowserSections();
GallerySections getControlSections();
GallerySections getHeaderFooterSections();
GallerySections getButtonSections();
GallerySections getXmodSections();
GallerySections getLibrarySections();
GallerySections getDiscreteSections();
GallerySections getLayersSections();
GallerySections getBottomBarSections();
GallerySections getSaveMenuSections();
GallerySections getDirectoryMenuSections();

GallerySections getGallerySections()
{
    GallerySections sections;
    // The array order is the order of the sections in the result. The names share one signature
    // and decay to function pointers; a builder declared above but left out here still compiles,
    // and its sections stay out of the sheet.
    for (auto owner : { getLookAndFeelSections, getTypeAndArtSections, getAlertSections, getBrowserSections, getControlSections,
                        getHeaderFooterSections, getButtonSections, getXmodSections, getLibrarySections, getDiscreteSections,
                        getLayersSections, getBottomBarSections, getSaveMenuSections, getDirectoryMenuSections })
        for (auto& section : owner())
            sections.push_back (std::move (section));
    return sections;
}
} // namespace torvane::snapshot
