# Resource alias = installed font file. The icon font and its licence come
# from fonts-font-awesome; the component fonts are added with the widget kit.
set(VELMO_FONT_RESOURCES
  "Velmo/font/fontawesome-webfont.ttf=/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf"
  "Velmo/font/LICENSE.fontawesome=/usr/share/doc/fonts-font-awesome/copyright"
)
