// Deliberately wrong: a folder of src/platform/ that is none of the rooms.
