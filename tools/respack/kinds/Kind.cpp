/*
 * Connects manifest type words to the modules that encode them, and gives those modules their
 * access to the rest of the build. KindRegistry::find asks the module objects below in turn
 * whether they serve a word and hands out a pointer to the first that does. Through SourceContext
 * a module then reads files below baseDir and looks up other manifest entries by name.
 */
#include "kinds/Kind.h"

#include <fstream>
#include <iterator>

#include "kinds/BikesKind.h"
#include "kinds/BlobKind.h"
#include "kinds/ClipKind.h"
#include "kinds/FontKind.h"
#include "kinds/GestureKind.h"
#include "kinds/MenusKind.h"
#include "kinds/MeshKind.h"
#include "kinds/ParticleTypesKind.h"
#include "kinds/PhysicsKind.h"
#include "kinds/SoundTableKind.h"
#include "kinds/StringsKind.h"
#include "kinds/TableKind.h"
#include "kinds/TextureKind.h"
#include "kinds/TricksKind.h"
#include "kinds/WidgetTreeKind.h"
#include "kinds/WidgetTypesKind.h"

namespace tools::respack {

namespace {

const TableKind TABLES;
const BlobKind BLOBS;
const StringsKind STRINGS;
const FontKind FONTS;
const GestureKind GESTURES;
const WidgetTypesKind WIDGET_TYPES;
const WidgetTreeKind WIDGET_TREES;
const PhysicsKind PHYSICS;
const BikesKind BIKES;
const TricksKind TRICKS;
const MenusKind MENUS;
const ClipKind CLIPS;
const SoundTableKind SOUND_TABLES;
const MeshKind MESHES;
const TextureKind TEXTURES;
const ParticleTypesKind PARTICLE_TYPES;
// A new module needs an object above, a place in this array and its words in knownTypes(), which
// is a list kept by hand.
const Kind* const KINDS[] = {&TABLES,       &BLOBS,        &STRINGS,      &FONTS,
                             &GESTURES,     &WIDGET_TYPES, &WIDGET_TREES, &PHYSICS,
                             &BIKES,        &TRICKS,       &MENUS,        &CLIPS,
                             &SOUND_TABLES, &MESHES,       &TEXTURES,     &PARTICLE_TYPES};

}  // namespace

std::vector<uint8_t> SourceContext::readFile(const std::string& relative,
                                             const std::string& who) const {
    std::filesystem::path path = baseDir / relative;
    // Binary mode keeps the bytes as stored on platforms that translate line ends. An empty file
    // gives an empty vector, not an error.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw BuildError(who + ": cannot read \"" + path.string() + "\"");
    }
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

// Unnamed entries never match, so an empty name gives null; of two entries with one name the first
// wins. The pointer refers into entries.
const ManifestEntry* SourceContext::findByName(const std::string& name) const {
    for (const ManifestEntry& e : entries) {
        if (!e.name.empty() && e.name == name) {
            return &e;
        }
    }
    return nullptr;
}

const Kind* KindRegistry::find(const std::string& typeWord) {
    for (const Kind* kind : KINDS) {
        if (kind->serves(typeWord)) {
            return kind;
        }
    }
    return nullptr;
}

std::string KindRegistry::knownTypes() {
    return "byte, ubyte, short, ushort, int, blob, blob-wh, strings, font-data, font-glyphs, "
           "gesture, widget-types, widget-tree, physics, bikes, tricks, menus, menu-items, "
           "menu-softkeys, menu-visual-options, menu-definitions, clip, sound-table, mesh, "
           "texture, image, "
           "particle-types";
}

}  // namespace tools::respack
