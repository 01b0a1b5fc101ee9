# The application's built-in forms, compiled by kz-form-compiler from the texts of
# resources/forms; the structure check finds its replacement form by name.
resource 'FOKz' 8021 "ToolsSafeForm" purgeable { file "ToolsSafeForm.fokz" }
resource 'FOKz' 8022 "CreateLinkedRecord" purgeable { file "CreateLinkedRecord.fokz" }
resource 'FOKz' 8023 "areyousur" purgeable { file "areyousur.fokz" }
