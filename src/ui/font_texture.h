#pragma once
#include <imgui.h>

// The font atlas on the GPU as one channel. ImGui's OpenGL backend uploads it
// as RGBA, four bytes a pixel of which three are always white, and the atlas
// keeps its pixels and a copy of every font file it was given; at 200 % that
// is over 100 MB for text. Here the atlas is built (if it is not) as alpha
// only, uploaded as a red-only texture that the shader reads as white with
// that alpha (OpenGL 3.3's swizzle), and its pixels and font-file copies are
// freed: the fonts keep their glyphs, and load_fonts adds the files again for
// a rebuild. The texture's name is the atlas's TexID. Window thread, with the
// window's GL context current.
void upload_font_texture(ImFontAtlas& atlas);
// Deletes the texture upload_font_texture made; the atlas's TexID is 0 again.
void delete_font_texture(ImFontAtlas& atlas);
