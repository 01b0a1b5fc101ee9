# The Windows 2000 look's colours: 'RGB ' 0 the 3D highlight and the face of its frames, 1 the
# intermediate grey and the light shadow, 2 the dark shadow. Three 16-bit components each, red,
# green, blue.
resource 'RGB ' 0 "Highlight" {
    word 0xD4D4  word 0xD0D0  word 0xC8C8
}
resource 'RGB ' 1 "Intermediate grey" {
    word 0x8080  word 0x8080  word 0x8080
}
resource 'RGB ' 2 "Shadow" {
    word 0x4040  word 0x4040  word 0x4040
}
