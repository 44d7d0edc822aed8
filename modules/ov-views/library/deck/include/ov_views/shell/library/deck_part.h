// The look library as the deck's sidebar part: the deck's DeckParts take it
// as their look_library constructor.
#pragma once

#include "ov_views/shell/deck_parts.h"

namespace ov_views::shell::library {

// Builds the library over the deck's model host, laid out for the width the
// deck's last render gave the sidebar.
DeckPartFactory deck_part();

}  // namespace ov_views::shell::library
