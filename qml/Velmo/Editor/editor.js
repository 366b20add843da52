.pragma library
// The editor's shared script library: one instance for the whole program.

var JVAPI = null
