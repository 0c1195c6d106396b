// Resource ids shared by the module's code and its resource script.
#pragma once

#define IDS_MANUFACTURER 0
#define IDS_PRODUCT_FAMILY 1
#define IDS_PRODUCT_NAME 2
#define IDS_VERSION_INFO 3
#define IDS_FOLDER_NAME 16
#define IDS_INIT_ERROR 45
#define IDS_PROPERTY_FIRST 176
