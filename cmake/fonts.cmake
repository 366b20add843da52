# Resource alias = installed font file. The icon font and its licence come
# from fonts-font-awesome. The component library's fonts keep the file names
# the pages load by; where the named font is not free, a free font of a
# similar look stands in under that name (tables.cpp maps the family names).
set(_fd /usr/share/fonts)
set(_cf Velmo/Components/fonts)
set(VELMO_FONT_RESOURCES
  "Velmo/font/fontawesome-webfont.ttf=${_fd}/truetype/font-awesome/fontawesome-webfont.ttf"
  "Velmo/font/LICENSE.fontawesome=/usr/share/doc/fonts-font-awesome/copyright"
  "${_cf}/Arial-MT-Regular.ttf=${_fd}/truetype/liberation/LiberationSans-Regular.ttf"
  "${_cf}/Atkins-Bold.otf=${_fd}/opentype/league-spartan/LeagueSpartan-Bold.otf"
  "${_cf}/Atkins-Regular.ttf=${_fd}/opentype/cabin/Cabin-Regular.otf"
  "${_cf}/BerkshireSwash-Regular.ttf=${_fd}/opentype/kaushanscript/KaushanScript-Regular.otf"
  "${_cf}/Damion-Regular.ttf=${_fd}/opentype/dancingscript/DancingScript-Regular.otf"
  "${_cf}/hotpizza.ttf=${_fd}/truetype/cabinsketch/CabinSketch-Bold.ttf"
  "${_cf}/Impact.ttf=${_fd}/truetype/liberation/LiberationSansNarrow-Bold.ttf"
  "${_cf}/lobster.ttf=${_fd}/opentype/lobster/lobster.otf"
  "${_cf}/Lora-Regular.ttf=${_fd}/truetype/crosextra/Caladea-Regular.ttf"
  "${_cf}/Merienda-Regular.ttf=${_fd}/opentype/comic-neue/ComicNeue-Regular.otf"
  "${_cf}/Merienda-Bold.ttf=${_fd}/opentype/comic-neue/ComicNeue-Bold.otf"
  "${_cf}/opensans-regular-webfont.ttf=${_fd}/truetype/open-sans/OpenSans-Regular.ttf"
  "${_cf}/opensans-bold-webfont.ttf=${_fd}/truetype/open-sans/OpenSans-Bold.ttf"
  "${_cf}/OstrichSans-Heavy.otf=${_fd}/opentype/bebas-neue/BebasNeue-Bold.otf"
  "${_cf}/Roboto-Thin.ttf=${_fd}/truetype/roboto/unhinted/RobotoTTF/Roboto-Thin.ttf"
  "${_cf}/SCRIPTIN.ttf=${_fd}/truetype/kristi/Kristi.ttf"
  # The fonts' licences travel with them.
  "${_cf}/licences/fonts-liberation=/usr/share/doc/fonts-liberation/copyright"
  "${_cf}/licences/fonts-league-spartan=/usr/share/doc/fonts-league-spartan/copyright"
  "${_cf}/licences/fonts-cabin=/usr/share/doc/fonts-cabin/copyright"
  "${_cf}/licences/fonts-kaushanscript=/usr/share/doc/fonts-kaushanscript/copyright"
  "${_cf}/licences/fonts-dancingscript=/usr/share/doc/fonts-dancingscript/copyright"
  "${_cf}/licences/fonts-cabinsketch=/usr/share/doc/fonts-cabinsketch/copyright"
  "${_cf}/licences/fonts-lobster=/usr/share/doc/fonts-lobster/copyright"
  "${_cf}/licences/fonts-crosextra-caladea=/usr/share/doc/fonts-crosextra-caladea/copyright"
  "${_cf}/licences/fonts-comic-neue=/usr/share/doc/fonts-comic-neue/copyright"
  "${_cf}/licences/fonts-open-sans=/usr/share/doc/fonts-open-sans/copyright"
  "${_cf}/licences/fonts-bebas-neue=/usr/share/doc/fonts-bebas-neue/copyright"
  "${_cf}/licences/fonts-roboto-unhinted=/usr/share/doc/fonts-roboto-unhinted/copyright"
  "${_cf}/licences/fonts-kristi=/usr/share/doc/fonts-kristi/copyright"
)
