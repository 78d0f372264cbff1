// Build-time tool: writes the module's tool icon and selection cursor.
// Usage: make_images <icon.ico> <cursor.cur>

#include <cstdio>
#include <exception>

#include "pictures.h"

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s <icon.ico> <cursor.cur>\n", argv[0]);
        return 2;
    }
    try
    {
        // Largest first: the tool bar asks for 24 x 24, the menu for 16 x 16.
        const auto icon = images::iconFile({images::toolIcon(24), images::toolIcon(16)});
        const auto cursor =
            images::cursorFile(images::selectionCursor(), images::kCursorHotX, images::kCursorHotY);
        if (!images::writeFile(argv[1], icon) || !images::writeFile(argv[2], cursor))
        {
            std::perror("make_images: cannot write output");
            return 1;
        }
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "make_images: %s\n", e.what());
        return 1;
    }
    return 0;
}
