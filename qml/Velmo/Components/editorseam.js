.pragma library
// When set, the component editor pages talk to this object in place of the
// editor library (tests hand in a recorder).
var ejs = null
// Called before each editing state the pages record (tests watch it).
var onSaveEditingState = null
