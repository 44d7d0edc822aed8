// Writes the closed card as raw BGRA (1920 × 1080) to the file named first,
// for a look at it: ffmpeg -f rawvideo -pix_fmt bgra -s 1920x1080 -i FILE card.png
#include <cstdio>

#include "closed_card.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  const auto card = orvelune::camera::drawClosedCard(orvelune::camera::cardFontFile());
  FILE* file = std::fopen(argv[1], "wb");
  if (card == nullptr || file == nullptr) return 1;
  const bool written = std::fwrite(card->bytes.data(), 1, card->bytes.size(), file) == card->bytes.size();
  return std::fclose(file) == 0 && written ? 0 : 1;
}
