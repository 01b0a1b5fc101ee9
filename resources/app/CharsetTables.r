# The application's character-set tables of class 0 (Mac Roman, Windows-1252) and the case
# tables of language 0, as kz-charset-tables generates them.
resource 'macu' 0 { file "macu-0.bin" }
resource 'umac' 0 { file "umac-0.bin" }
resource 'winu' 0 { file "winu-0.bin" }
resource 'uwin' 0 { file "uwin-0.bin" }
resource 'lwrn' 0 { file "lwrn.bin" }
resource 'lwra' 0 { file "lwra.bin" }
resource 'uprn' 0 { file "uprn.bin" }
resource 'upra' 0 { file "upra.bin" }

# The Unicode sets the managers keep; no operation reads them yet, so they are empty.
resource 'uset' 0 { word 0 }
resource 'uset' 1 { word 0 }
resource 'uset' 2 { word 0 }
resource 'uset' 3 { word 0 }
