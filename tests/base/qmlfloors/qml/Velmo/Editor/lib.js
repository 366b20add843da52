.pragma library
.import Velmo.Editor 1.0 as Self
.import Velmo.GUI 1.0 as G
.import "../Brontelle/SharedVars.js" as SS
var nativeApi = "import Velmo.Native 1.0"
