/*
 * Builds two property maps, one from icon names to characters and one from theme keys to colours
 * and sizes, and registers the program's fonts. Each map is first gathered as a plain entry list
 * and then filled in one go. prepareInBackground() can build the pair on a worker thread; the
 * first accessor then waits for it and takes over both maps, otherwise each map is built on first
 * use. The pointers and the future have no lock, so these calls belong on one thread, which also
 * becomes the owner of the maps. The font functions share none of this state.
 */
#include "tables/tables.h"

#include "base/logging.h"
#include "tables/propertymapfill.h"

#include <QDir>
#include <QHash>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>
#include <QQmlPropertyMap>
#include <QString>
#include <QThread>
#include <cmath>
#include <iterator>
#include <future>
#include <utility>

namespace Tables {

namespace {

// Null until the map is built. The functions here set each pointer once and then hand out the same
// map on every call.
QQmlPropertyMap *iconPtr = nullptr;
QQmlPropertyMap *themePtr = nullptr;
// Both maps from prepareInBackground(), collected by the first accessor.
std::future<std::pair<QQmlPropertyMap *, QQmlPropertyMap *>> pendingMaps;

// Plain constant data, so the table needs no set-up at run time and the worker thread can read it
// without a lock.
struct IconEntry {
    const char *name;
    // One UTF-16 unit is enough: the table runs from 0xF000 to 0xF196, so each icon fits a single
    // QChar. A code point above 0xFFFF would fit neither here nor in fillIcons().
    ushort codePoint;
};

// Names and code points of the bundled icon font, in build order.
const IconEntry iconTable[] = {
    {"fa-glass", 0xF000},
    {"fa-music", 0xF001},
    {"fa-search", 0xF002},
    {"fa-envelope-o", 0xF003},
    {"fa-heart", 0xF004},
    {"fa-star", 0xF005},
    {"fa-star-o", 0xF006},
    {"fa-user", 0xF007},
    {"fa-film", 0xF008},
    {"fa-th-large", 0xF009},
    {"fa-th", 0xF00A},
    {"fa-th-list", 0xF00B},
    {"fa-check", 0xF00C},
    {"fa-times", 0xF00D},
    {"fa-search-plus", 0xF00E},
    {"fa-search-minus", 0xF010},
    {"fa-power-off", 0xF011},
    {"fa-signal", 0xF012},
    {"fa-cog", 0xF013},
    {"fa-trash-o", 0xF014},
    {"fa-home", 0xF015},
    {"fa-file-o", 0xF016},
    {"fa-clock-o", 0xF017},
    {"fa-road", 0xF018},
    {"fa-download", 0xF019},
    {"fa-arrow-circle-o-down", 0xF01A},
    {"fa-arrow-circle-o-up", 0xF01B},
    {"fa-inbox", 0xF01C},
    {"fa-play-circle-o", 0xF01D},
    {"fa-repeat", 0xF01E},
    {"fa-refresh", 0xF021},
    {"fa-list-alt", 0xF022},
    {"fa-lock", 0xF023},
    {"fa-flag", 0xF024},
    {"fa-headphones", 0xF025},
    {"fa-volume-off", 0xF026},
    {"fa-volume-down", 0xF027},
    {"fa-volume-up", 0xF028},
    {"fa-qrcode", 0xF029},
    {"fa-barcode", 0xF02A},
    {"fa-tag", 0xF02B},
    {"fa-tags", 0xF02C},
    {"fa-book", 0xF02D},
    {"fa-bookmark", 0xF02E},
    {"fa-print", 0xF02F},
    {"fa-camera", 0xF030},
    {"fa-font", 0xF031},
    {"fa-bold", 0xF032},
    {"fa-italic", 0xF033},
    {"fa-text-height", 0xF034},
    {"fa-text-width", 0xF035},
    {"fa-align-left", 0xF036},
    {"fa-align-center", 0xF037},
    {"fa-align-right", 0xF038},
    {"fa-align-justify", 0xF039},
    {"fa-list", 0xF03A},
    {"fa-outdent", 0xF03B},
    {"fa-indent", 0xF03C},
    {"fa-video-camera", 0xF03D},
    {"fa-picture-o", 0xF03E},
    {"fa-pencil", 0xF040},
    {"fa-map-marker", 0xF041},
    {"fa-adjust", 0xF042},
    {"fa-tint", 0xF043},
    {"fa-pencil-square-o", 0xF044},
    {"fa-share-square-o", 0xF045},
    {"fa-check-square-o", 0xF046},
    {"fa-move", 0xF047},
    {"fa-step-backward", 0xF048},
    {"fa-fast-backward", 0xF049},
    {"fa-backward", 0xF04A},
    {"fa-play", 0xF04B},
    {"fa-pause", 0xF04C},
    {"fa-stop", 0xF04D},
    {"fa-forward", 0xF04E},
    {"fa-fast-forward", 0xF050},
    {"fa-step-forward", 0xF051},
    {"fa-eject", 0xF052},
    {"fa-chevron-left", 0xF053},
    {"fa-chevron-right", 0xF054},
    {"fa-plus-circle", 0xF055},
    {"fa-minus-circle", 0xF056},
    {"fa-times-circle", 0xF057},
    {"fa-check-circle", 0xF058},
    {"fa-question-circle", 0xF059},
    {"fa-info-circle", 0xF05A},
    {"fa-crosshairs", 0xF05B},
    {"fa-times-circle-o", 0xF05C},
    {"fa-check-circle-o", 0xF05D},
    {"fa-ban", 0xF05E},
    {"fa-arrow-left", 0xF060},
    {"fa-arrow-right", 0xF061},
    {"fa-arrow-up", 0xF062},
    {"fa-arrow-down", 0xF063},
    {"fa-share", 0xF064},
    {"fa-resize-full", 0xF065},
    {"fa-resize-small", 0xF066},
    {"fa-plus", 0xF067},
    {"fa-minus", 0xF068},
    {"fa-asterisk", 0xF069},
    {"fa-exclamation-circle", 0xF06A},
    {"fa-gift", 0xF06B},
    {"fa-leaf", 0xF06C},
    {"fa-fire", 0xF06D},
    {"fa-eye", 0xF06E},
    {"fa-eye-slash", 0xF070},
    {"fa-exclamation-triangle", 0xF071},
    {"fa-plane", 0xF072},
    {"fa-calendar", 0xF073},
    {"fa-random", 0xF074},
    {"fa-comment", 0xF075},
    {"fa-magnet", 0xF076},
    {"fa-chevron-up", 0xF077},
    {"fa-chevron-down", 0xF078},
    {"fa-retweet", 0xF079},
    {"fa-shopping-cart", 0xF07A},
    {"fa-folder", 0xF07B},
    {"fa-folder-open", 0xF07C},
    {"fa-resize-vertical", 0xF07D},
    {"fa-resize-horizontal", 0xF07E},
    {"fa-bar-chart-o", 0xF080},
    {"fa-twitter-square", 0xF081},
    {"fa-facebook-square", 0xF082},
    {"fa-camera-retro", 0xF083},
    {"fa-key", 0xF084},
    {"fa-cogs", 0xF085},
    {"fa-comments", 0xF086},
    {"fa-thumbs-o-up", 0xF087},
    {"fa-thumbs-o-down", 0xF088},
    {"fa-star-half", 0xF089},
    {"fa-heart-o", 0xF08A},
    {"fa-sign-out", 0xF08B},
    {"fa-linkedin-square", 0xF08C},
    {"fa-thumb-tack", 0xF08D},
    {"fa-external-link", 0xF08E},
    {"fa-sign-in", 0xF090},
    {"fa-trophy", 0xF091},
    {"fa-github-square", 0xF092},
    {"fa-upload", 0xF093},
    {"fa-lemon-o", 0xF094},
    {"fa-phone", 0xF095},
    {"fa-square-o", 0xF096},
    {"fa-bookmark-o", 0xF097},
    {"fa-phone-square", 0xF098},
    {"fa-twitter", 0xF099},
    {"fa-facebook", 0xF09A},
    {"fa-github", 0xF09B},
    {"fa-unlock", 0xF09C},
    {"fa-credit-card", 0xF09D},
    {"fa-rss", 0xF09E},
    {"fa-hdd", 0xF0A0},
    {"fa-bullhorn", 0xF0A1},
    {"fa-bell", 0xF0F3},
    {"fa-certificate", 0xF0A3},
    {"fa-hand-o-right", 0xF0A4},
    {"fa-hand-o-left", 0xF0A5},
    {"fa-hand-o-up", 0xF0A6},
    {"fa-hand-o-down", 0xF0A7},
    {"fa-arrow-circle-left", 0xF0A8},
    {"fa-arrow-circle-right", 0xF0A9},
    {"fa-arrow-circle-up", 0xF0AA},
    {"fa-arrow-circle-down", 0xF0AB},
    {"fa-globe", 0xF0AC},
    {"fa-wrench", 0xF0AD},
    {"fa-tasks", 0xF0AE},
    {"fa-filter", 0xF0B0},
    {"fa-briefcase", 0xF0B1},
    {"fa-fullscreen", 0xF0B2},
    {"fa-group", 0xF0C0},
    {"fa-link", 0xF0C1},
    {"fa-cloud", 0xF0C2},
    {"fa-flask", 0xF0C3},
    {"fa-scissors", 0xF0C4},
    {"fa-files-o", 0xF0C5},
    {"fa-paperclip", 0xF0C6},
    {"fa-floppy-o", 0xF0C7},
    {"fa-square", 0xF0C8},
    {"fa-reorder", 0xF0C9},
    {"fa-list-ul", 0xF0CA},
    {"fa-list-ol", 0xF0CB},
    {"fa-strikethrough", 0xF0CC},
    {"fa-underline", 0xF0CD},
    {"fa-table", 0xF0CE},
    {"fa-magic", 0xF0D0},
    {"fa-truck", 0xF0D1},
    {"fa-pinterest", 0xF0D2},
    {"fa-pinterest-square", 0xF0D3},
    {"fa-google-plus-square", 0xF0D4},
    {"fa-google-plus", 0xF0D5},
    {"fa-money", 0xF0D6},
    {"fa-caret-down", 0xF0D7},
    {"fa-caret-up", 0xF0D8},
    {"fa-caret-left", 0xF0D9},
    {"fa-caret-right", 0xF0DA},
    {"fa-columns", 0xF0DB},
    {"fa-sort", 0xF0DC},
    {"fa-sort-asc", 0xF0DD},
    {"fa-sort-desc", 0xF0DE},
    {"fa-envelope", 0xF0E0},
    {"fa-linkedin", 0xF0E1},
    {"fa-undo", 0xF0E2},
    {"fa-gavel", 0xF0E3},
    {"fa-tachometer", 0xF0E4},
    {"fa-comment-o", 0xF0E5},
    {"fa-comments-o", 0xF0E6},
    {"fa-bolt", 0xF0E7},
    {"fa-sitemap", 0xF0E8},
    {"fa-umbrella", 0xF0E9},
    {"fa-clipboard", 0xF0EA},
    {"fa-lightbulb-o", 0xF0EB},
    {"fa-exchange", 0xF0EC},
    {"fa-cloud-download", 0xF0ED},
    {"fa-cloud-upload", 0xF0EE},
    {"fa-user-md", 0xF0F0},
    {"fa-stethoscope", 0xF0F1},
    {"fa-suitcase", 0xF0F2},
    {"fa-bell-o", 0xF0A2},
    {"fa-coffee", 0xF0F4},
    {"fa-cutlery", 0xF0F5},
    {"fa-file-text-o", 0xF0F6},
    {"fa-building", 0xF0F7},
    {"fa-hospital", 0xF0F8},
    {"fa-ambulance", 0xF0F9},
    {"fa-medkit", 0xF0FA},
    {"fa-fighter-jet", 0xF0FB},
    {"fa-beer", 0xF0FC},
    {"fa-h-square", 0xF0FD},
    {"fa-plus-square", 0xF0FE},
    {"fa-angle-double-left", 0xF100},
    {"fa-angle-double-right", 0xF101},
    {"fa-angle-double-up", 0xF102},
    {"fa-angle-double-down", 0xF103},
    {"fa-angle-left", 0xF104},
    {"fa-angle-right", 0xF105},
    {"fa-angle-up", 0xF106},
    {"fa-angle-down", 0xF107},
    {"fa-desktop", 0xF108},
    {"fa-laptop", 0xF109},
    {"fa-tablet", 0xF10A},
    {"fa-mobile", 0xF10B},
    {"fa-circle-o", 0xF10C},
    {"fa-quote-left", 0xF10D},
    {"fa-quote-right", 0xF10E},
    {"fa-spinner", 0xF110},
    {"fa-circle", 0xF111},
    {"fa-reply", 0xF112},
    {"fa-github-alt", 0xF113},
    {"fa-folder-o", 0xF114},
    {"fa-folder-open-o", 0xF115},
    {"fa-expand-o", 0xF116},
    {"fa-collapse-o", 0xF117},
    {"fa-smile-o", 0xF118},
    {"fa-frown-o", 0xF119},
    {"fa-meh-o", 0xF11A},
    {"fa-gamepad", 0xF11B},
    {"fa-keyboard-o", 0xF11C},
    {"fa-flag-o", 0xF11D},
    {"fa-flag-checkered", 0xF11E},
    {"fa-terminal", 0xF120},
    {"fa-code", 0xF121},
    {"fa-reply-all", 0xF122},
    {"fa-mail-reply-all", 0xF122},
    {"fa-star-half-o", 0xF123},
    {"fa-location-arrow", 0xF124},
    {"fa-crop", 0xF125},
    {"fa-code-fork", 0xF126},
    {"fa-chain-broken", 0xF127},
    {"fa-question", 0xF128},
    {"fa-info", 0xF129},
    {"fa-exclamation", 0xF12A},
    {"fa-superscript", 0xF12B},
    {"fa-subscript", 0xF12C},
    {"fa-eraser", 0xF12D},
    {"fa-puzzle-piece", 0xF12E},
    {"fa-microphone", 0xF130},
    {"fa-microphone-slash", 0xF131},
    {"fa-shield", 0xF132},
    {"fa-calendar-o", 0xF133},
    {"fa-fire-extinguisher", 0xF134},
    {"fa-rocket", 0xF135},
    {"fa-maxcdn", 0xF136},
    {"fa-chevron-circle-left", 0xF137},
    {"fa-chevron-circle-right", 0xF138},
    {"fa-chevron-circle-up", 0xF139},
    {"fa-chevron-circle-down", 0xF13A},
    {"fa-html5", 0xF13B},
    {"fa-css3", 0xF13C},
    {"fa-anchor", 0xF13D},
    {"fa-unlock-o", 0xF13E},
    {"fa-bullseye", 0xF140},
    {"fa-ellipsis-horizontal", 0xF141},
    {"fa-ellipsis-vertical", 0xF142},
    {"fa-rss-square", 0xF143},
    {"fa-play-circle", 0xF144},
    {"fa-ticket", 0xF145},
    {"fa-minus-square", 0xF146},
    {"fa-minus-square-o", 0xF147},
    {"fa-level-up", 0xF148},
    {"fa-level-down", 0xF149},
    {"fa-check-square", 0xF14A},
    {"fa-pencil-square", 0xF14B},
    {"fa-external-link-square", 0xF14C},
    {"fa-share-square", 0xF14D},
    {"fa-compass", 0xF14E},
    {"fa-caret-square-o-down", 0xF150},
    {"fa-caret-square-o-up", 0xF151},
    {"fa-caret-square-o-right", 0xF152},
    {"fa-eur", 0xF153},
    {"fa-gbp", 0xF154},
    {"fa-usd", 0xF155},
    {"fa-inr", 0xF156},
    {"fa-jpy", 0xF157},
    {"fa-rub", 0xF158},
    {"fa-krw", 0xF159},
    {"fa-btc", 0xF15A},
    {"fa-file", 0xF15B},
    {"fa-file-text", 0xF15C},
    {"fa-sort-alpha-asc", 0xF15D},
    {"fa-sort-alpha-desc", 0xF15E},
    {"fa-sort-amount-asc", 0xF160},
    {"fa-sort-amount-desc", 0xF161},
    {"fa-sort-numeric-asc", 0xF162},
    {"fa-sort-numeric-desc", 0xF163},
    {"fa-thumbs-up", 0xF164},
    {"fa-thumbs-down", 0xF165},
    {"fa-youtube-square", 0xF166},
    {"fa-youtube", 0xF167},
    {"fa-xing", 0xF168},
    {"fa-xing-square", 0xF169},
    {"fa-youtube-play", 0xF16A},
    {"fa-dropbox", 0xF16B},
    {"fa-stack-overflow", 0xF16C},
    {"fa-instagram", 0xF16D},
    {"fa-flickr", 0xF16E},
    {"fa-adn", 0xF170},
    {"fa-bitbucket", 0xF171},
    {"fa-bitbucket-square", 0xF172},
    {"fa-tumblr", 0xF173},
    {"fa-tumblr-square", 0xF174},
    {"fa-long-arrow-down", 0xF175},
    {"fa-long-arrow-up", 0xF176},
    {"fa-long-arrow-left", 0xF177},
    {"fa-long-arrow-right", 0xF178},
    {"fa-apple", 0xF179},
    {"fa-windows", 0xF17A},
    {"fa-android", 0xF17B},
    {"fa-linux", 0xF17C},
    {"fa-dribbble", 0xF17D},
    {"fa-skype", 0xF17E},
    {"fa-foursquare", 0xF180},
    {"fa-trello", 0xF181},
    {"fa-female", 0xF182},
    {"fa-male", 0xF183},
    {"fa-gittip", 0xF184},
    {"fa-sun-o", 0xF185},
    {"fa-moon-o", 0xF186},
    {"fa-archive", 0xF187},
    {"fa-bug", 0xF188},
    {"fa-vk", 0xF189},
    {"fa-weibo", 0xF18A},
    {"fa-renren", 0xF18B},
    {"fa-pagelines", 0xF18C},
    {"fa-stack-exchange", 0xF18D},
    {"fa-arrow-circle-o-right", 0xF18E},
    {"fa-arrow-circle-o-left", 0xF190},
    {"fa-caret-square-o-left", 0xF191},
    {"fa-dot-circle-o", 0xF192},
    {"fa-wheelchair", 0xF193},
    {"fa-vimeo-square", 0xF194},
    {"fa-try", 0xF195},
    {"fa-plus-square-o", 0xF196},
};

// Moves the lightness by delta on the 0 to 255 scale and keeps the hue. The result is opaque
// whatever the alpha of c. A grey has hue -1, which fromHsl() accepts as "no hue", so black and
// the greys pass through here too.
QColor shifted(const QColor &c, int delta)
{
    // The clamp makes the shift stop at black or white; fromHsl() would reject a lightness outside
    // 0 to 255.
    const int l = qBound(0, c.lightness() + delta, 255);
    // hue() and saturation() are the HSV values; passing them on is what
    // gives the published shades.
    return QColor::fromHsl(c.hue(), c.saturation(), l, 255);
}

// Rounds down: 5 gives 12 (from 12.75), 15 gives 38 and 20 gives exactly 51. The result is a
// signed int so that darken() can negate it.
int percentOf255(unsigned percent) { return int(percent * 255u / 100u); }

// Collects the theme in build order; later entries read earlier ones.
class ThemeBuilder
{
public:
    // The text is stored as a string, not as a colour; colourOf() parses it when a shade has to be
    // computed from it.
    void str(const char *key, const char *value) { add(key, QString::fromLatin1(value)); }
    void colour(const char *key, const QColor &value) { add(key, value); }
    void integer(const char *key, int value) { add(key, value); }
    // Takes the value as it is at this moment, with its type: a string stays a string and a QColor
    // a QColor. It is no link, so a later change of the source entry does not reach the copy. The
    // source has to be added first, or the copy holds an invalid variant.
    void copy(const char *key, const char *from) { add(key, value(from)); }

    // Goes through text so that both kinds of colour entry work: a string such as "#428bca" is
    // parsed directly, and a QColor such as gray-dark first turns into its "#rrggbb" name.
    QColor colourOf(const char *key) const
    {
        QColor c;
        c.setNamedColor(value(key).toString());
        return c;
    }
    // Reads the entry rather than a constant, so font-size-base must be added before any size
    // derived from it; until then this is 0 and so is each derived size.
    float baseSize() const { return value("font-size-base").toFloat(); }
    // Rounds up to whole units: with a base of 14, a factor of 1.25 gives 17.5 and so 18.
    int ceilOfBase(float factor) const { return int(std::ceil(baseSize() * factor)); }
    // Rounds down: with a base of 14, a factor of 2.6 gives 36.4 and so 36.
    int floorOfBase(float factor) const { return int(std::floor(baseSize() * factor)); }

    // The finished list, in the order of first adding. Fill it through the methods above only:
    // index holds positions in it, and an entry appended directly would not be found by value().
    MapEntries entries;

private:
    // A new key goes to the end; a known key gets the new value in its old place, so the list
    // never holds a key twice and the positions in index stay valid.
    void add(const char *key, const QVariant &v)
    {
        const QByteArray k(key);
        if (!index.contains(k)) {
            // The size before the append is the position the new entry will get, so this line has
            // to come first.
            index.insert(k, entries.size());
            entries.append({k, v});
        } else {
            entries[index.value(k)].second = v;
        }
    }
    QVariant value(const char *key) const
    {
        // The default of -1 tells an unknown key from the one at position 0; the plain default of
        // 0 would return the first entry for every misspelt name.
        const int i = index.value(QByteArray(key), -1);
        return i < 0 ? QVariant() : entries.at(i).second;
    }
    QHash<QByteArray, int> index;
};

// Works only on the given map and on local data, which is what lets prepareInBackground() run it
// on the worker. The order of the statements matters: copy(), colourOf() and the size helpers see
// only what has been added above them.
void fillTheme(QQmlPropertyMap *map)
{
    ThemeBuilder b;
    const QColor black(0, 0, 0);
    // Starting from black, the percentage alone sets the grey level: 14 gives 35, 20 gives 51
    // (#333333), 34 gives 86, 60 gives 153 (#999999) and 94 gives 239.
    b.colour("gray-darker", lighten(black, 14));
    b.colour("gray-dark", lighten(black, 20));
    b.colour("gray", lighten(black, 34));
    b.colour("gray-light", lighten(black, 60));
    b.colour("gray-lighter", lighten(black, 94));

    b.str("brand-primary", "#428bca");
    b.str("brand-success", "#5cb85c");
    b.str("brand-info", "#5bc0de");
    b.str("brand-warning", "#f0ad4e");
    b.str("brand-danger", "#d9534f");

    b.str("body-bg", "#fff");
    // This entry holds a QColor, as gray-dark does, while link-color below holds the string of
    // brand-primary.
    b.copy("text-color", "gray-dark");
    b.copy("link-color", "brand-primary");
    // The lightness of #428bca is 134, and 15 percent takes off 38, which leaves 96.
    b.colour("link-hover-color", darken(b.colourOf("link-color"), 15));

    // The base of the sizes below. Changing it rescales the ones computed by factor and the copy
    // for h5, but not the paddings and radii, which are fixed numbers.
    b.integer("font-size-base", 14);
    // With the base of 14 the factors 1.5, 1.25 and 0.85 give 21, 18 (from 17.5) and 12 (from
    // 11.9). Small and xsmall share a factor and so a size.
    b.integer("font-size-xlarge", b.ceilOfBase(1.5f));
    b.integer("font-size-large", b.ceilOfBase(1.25f));
    b.integer("font-size-small", b.ceilOfBase(0.85f));
    b.integer("font-size-xsmall", b.ceilOfBase(0.85f));
    // The two largest headings round down, to 36 and 30 (from 30.1); h3, h4 and h6 round up, to 24
    // (from 23.8), 18 and 12.
    b.integer("font-size-h1", b.floorOfBase(2.6f));
    b.integer("font-size-h2", b.floorOfBase(2.15f));
    b.integer("font-size-h3", b.ceilOfBase(1.7f));
    b.integer("font-size-h4", b.ceilOfBase(1.25f));
    b.copy("font-size-h5", "font-size-base");
    b.integer("font-size-h6", b.ceilOfBase(0.85f));

    b.integer("padding-base-vertical", 6);
    b.integer("padding-base-horizontal", 12);
    b.integer("padding-large-vertical", 10);
    b.integer("padding-large-horizontal", 16);
    b.integer("padding-xlarge-vertical", 10);
    b.integer("padding-xlarge-horizontal", 16);
    b.integer("padding-small-vertical", 5);
    b.integer("padding-small-horizontal", 10);
    b.integer("padding-xsmall-vertical", 1);
    b.integer("padding-xsmall-horizontal", 5);

    b.integer("border-radius-base", 4);
    b.integer("border-radius-large", 6);
    b.integer("border-radius-xlarge", 8);
    b.integer("border-radius-small", 3);
    b.integer("border-radius-xsmall", 3);

    b.str("component-active-color", "#fff");
    // The dropdown entries further down copy this pair, so it has to stay above them.
    b.copy("component-active-bg", "brand-primary");

    b.integer("caret-width-base", 4);
    b.integer("caret-width-small", 4);
    b.integer("caret-width-xsmall", 4);
    b.integer("caret-width-large", 5);
    b.integer("caret-width-xlarge", 10);

    b.str("btn-default-color", "#333");
    b.str("btn-default-bg", "#fff");
    b.str("btn-default-border", "#ccc");
    // Each row names the text colour key, the background key and the brand colour that the
    // background copies.
    static const char *const options[][3] = {
        {"btn-primary-color", "btn-primary-bg", "brand-primary"},
        {"btn-success-color", "btn-success-bg", "brand-success"},
        {"btn-info-color", "btn-info-bg", "brand-info"},
        {"btn-warning-color", "btn-warning-bg", "brand-warning"},
        {"btn-danger-color", "btn-danger-bg", "brand-danger"},
    };
    // Each row adds three entries: white text, the background and a border computed from that
    // background. The brand colours must already be in the list.
    for (const auto &o : options) {
        b.str(o[0], "#fff");
        b.copy(o[1], o[2]);
        // Derives the third key from the second, btn-primary-bg becoming btn-primary-border, so a
        // background key in the table has to contain "-bg". Without it the border would overwrite
        // the background entry.
        const QByteArray border = QByteArray(o[1]).replace("-bg", "-border");
        // Reads the background added one line earlier. For btn-primary the lightness goes from 134
        // to 122, as 5 percent counts as 12.
        b.colour(border.constData(), darken(b.colourOf(o[1]), 5));
    }
    b.copy("btn-link-disabled-color", "gray-light");

    b.str("input-bg", "#fff");
    b.copy("input-bg-disabled", "gray-lighter");
    b.copy("input-color", "gray");
    b.str("input-border", "#ccc");
    b.copy("input-border-radius", "border-radius-base");
    b.str("input-border-focus", "#66afe9");
    b.copy("input-color-placeholder", "gray-light");

    b.copy("legend-color", "gray-dark");
    b.str("legend-border-color", "#e5e5e5");
    b.copy("input-group-addon-bg", "gray-lighter");
    // A copy of a value set a few lines up; moved above input-border it would be invalid.
    b.copy("input-group-addon-border-color", "input-border");

    b.str("dropdown-bg", "#fff");
    // Black at an alpha of 38 out of 255, about 15 percent. It is given as a finished colour
    // because lighten() and darken() return opaque ones.
    b.colour("dropdown-border", QColor(0, 0, 0, 38));
    b.str("dropdown-divider-bg", "#e5e5e5");
    b.copy("dropdown-link-color", "gray-dark");
    // From grey level 51 down by 12 to 39, that is #272727.
    b.colour("dropdown-link-hover-color", darken(b.colourOf("gray-dark"), 5));
    b.str("dropdown-link-hover-bg", "#f5f5f5");
    b.copy("dropdown-link-active-color", "component-active-color");
    b.copy("dropdown-link-active-bg", "component-active-bg");
    b.copy("dropdown-link-disabled-color", "gray-light");
    b.copy("dropdown-header-color", "gray-light");
    b.str("dropdown-caret-color", "#000");

    b.integer("thumbnail-padding", 4);
    b.copy("thumbnail-bg", "body-bg");
    b.str("thumbnail-border", "#ddd");
    b.copy("thumbnail-border-radius", "border-radius-base");
    // The map is touched only here, with the complete list, so its keys are created in one batch.
    fillPropertyMap(map, b.entries);
}

}

// The percentage is a share of the whole lightness scale, not of the colour's own lightness. That
// is why black can be lightened at all: 20 percent of 255 lifts it from 0 to 51.
QColor lighten(const QColor &c, unsigned percent) { return shifted(c, percentOf255(percent)); }

// The same fixed step downwards; a colour darker than the step ends at black.
QColor darken(const QColor &c, unsigned percent) { return shifted(c, -percentOf255(percent)); }

namespace {

// Stores each icon as a QChar, not as a number or a string. Like fillTheme() it uses only the
// given map and constant data, so it can run on either thread.
void fillIcons(QQmlPropertyMap *map)
{
    MapEntries entries;
    entries.reserve(int(std::size(iconTable)));
    for (const IconEntry &e : iconTable)
        entries.append({QByteArray(e.name), QVariant::fromValue(QChar(e.codePoint))});
    fillPropertyMap(map, entries);
}

// Takes over the maps of a background build, waiting for the worker if it is still busy. Without
// such a build, or once it has been collected, it returns at once, so the accessors can call it
// every time.
void collectPendingMaps()
{
    if (!pendingMaps.valid())
        return;
    // get() also empties the future, so valid() is false from now on and the result is taken
    // exactly once. An exception thrown in the worker would surface here.
    const auto maps = pendingMaps.get(); // finite work on local tables only
    // Nothing is lost by overwriting: a background build starts only while both pointers are null,
    // and the build functions collect it before they create a map themselves.
    iconPtr = maps.first;
    themePtr = maps.second;
}

} // namespace

// Optional head start, to be called on the thread that will use the maps. It returns without
// waiting; the time still missing is spent in the first accessor call.
void prepareInBackground()
{
    // Does nothing if a build is under way or either map exists. After a lone iconMap() call, for
    // example, the theme map is left to be built on its first use.
    if (iconPtr || themePtr || pendingMaps.valid())
        return;
    // Has to be read before the launch: inside the lambda the current thread would be the worker.
    QThread *owner = QThread::currentThread();
    // The async policy forces a real thread; the default policy could put the work off until get()
    // and run it in the waiting caller. If nobody collects the maps, the destructor of the future
    // waits for the worker at program end.
    pendingMaps = std::async(std::launch::async, [owner] {
        auto *icons = new QQmlPropertyMap;
        fillIcons(icons);
        auto *theme = new QQmlPropertyMap;
        fillTheme(theme);
        // The maps were created on the worker and belong to it, and Qt lets only an object's
        // current thread push it to another. So the move is done here, after the last insert, and
        // neither map may have a parent.
        icons->moveToThread(owner);
        theme->moveToThread(owner);
        // Handing the pair over through the future also orders memory: the thread that calls get()
        // sees the maps completely filled.
        return std::make_pair(icons, theme);
    });
}

// Makes sure the icon map exists, from the background build if there was one, else by building it
// here on the calling thread. Further calls change nothing.
void buildIconMap()
{
    // Must come before the null test. With the test first, a map would be built here although the
    // worker has one ready, and the later collection would replace it while callers may hold the
    // first.
    collectPendingMaps();
    if (iconPtr)
        return;
    iconPtr = new QQmlPropertyMap;
    fillIcons(iconPtr);
}

// Follows the same steps for the theme. Collecting here fills the icon pointer as well, since one
// future carries both maps.
void buildThemeMap()
{
    collectPendingMaps();
    if (themePtr)
        return;
    themePtr = new QQmlPropertyMap;
    fillTheme(themePtr);
}

// Builds on demand, so the result is not null and is the same map each time. The first call may
// take as long as a whole build.
QQmlPropertyMap *iconMap()
{
    buildIconMap();
    return iconPtr;
}

QQmlPropertyMap *themeMap()
{
    buildThemeMap();
    return themePtr;
}

void registerFontSubstitutions()
{
    // Original family -> family of the free font carried under its file name.
    static const char *const pairs[][2] = {
        {"Arial", "Liberation Sans"},
        {"Arial MT", "Liberation Sans"},
        {"Atkins", "Cabin"},
        {"Atkins Bold", "League Spartan"},
        {"Berkshire Swash", "Kaushan Script"},
        {"Damion", "Dancing Script"},
        {"Hot Pizza", "CabinSketch"},
        {"hotpizza", "CabinSketch"},
        {"Impact", "Liberation Sans Narrow"},
        {"Lobster", "Lobster Two"},
        {"Lora", "Caladea"},
        {"Merienda", "Comic Neue"},
        {"Ostrich Sans", "Bebas Neue"},
        {"Ostrich Sans Heavy", "Bebas Neue"},
        {"Scriptina", "Kristi"},
    };
    // Qt ignores case in the original name but not blanks, hence separate rows for "Hot Pizza" and
    // "hotpizza". A pair that is already known is not added again, so a second call is harmless.
    for (const auto &p : pairs)
        QFont::insertSubstitution(QString::fromLatin1(p[0]), QString::fromLatin1(p[1]));
}

// Returns the first family name of each application font: those registered already, then, if load
// is set, those newly added from the folder. A folder that does not exist adds nothing.
QStringList fontFamilies(const QString &fontsFolder, bool load)
{
    QStringList families;
    // Application fonts have ids counting from 0, and an id without a font yields an empty list,
    // which ends the scan.
    for (int id = 0;; ++id) {
        const QStringList f = QFontDatabase::applicationFontFamilies(id);
        if (f.isEmpty())
            break;
        families << f.first();
    }
    if (!load)
        return families;

    const QDir fontsDir(fontsFolder);
    // Unsorted, so new families come in the order the file system gives, and callers should not
    // expect an alphabetical list.
    const QStringList files =
        fontsDir.entryList({QStringLiteral("*.otf"), QStringLiteral("*.ttf")}, QDir::Files, QDir::NoSort);
    for (const QString &file : files) {
        const QString path = fontsDir.filePath(file);
        const int id = QFontDatabase::addApplicationFont(path);
        // A failed load gives id -1, which is not looked up; it joins the case of a font without
        // families in the test below.
        const QStringList added = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (added.isEmpty()) {
            // Not a font the database can use: skipped.
            qCWarning(lcTables).noquote() << "could not load font" << path;
            // Only a font that was registered but has no family needs removing; after a failed
            // load there is nothing to undo.
            if (id >= 0)
                QFontDatabase::removeApplicationFont(id);
            continue;
        }
        // Also catches fonts from an earlier call, which the scan above has put in the list. The
        // extra registration is taken back, so repeated calls neither pile up fonts nor list a
        // family twice.
        if (families.contains(added.first())) {
            QFontDatabase::removeApplicationFont(id);
            continue;
        }
        // Added at once, so a later file in this same loop with the same first family is
        // recognised as a repeat.
        families << added.first();
        qCDebug(lcTables).noquote() << "font" << file << added;
    }
    return families;
}

}
