// A system-information document in the structured layout, as a client writes it.
#pragma once

// A raw string, so quotes and line breaks stand as written; the XML declaration is its first byte
// and a newline follows the closing tag. It holds cases a reader must cope with: nested groups
// (Imaging, two pricing blocks that both use Price_High, Devices with processor, memory, battery,
// optical and repeated Component entries, one of unusual type), a user field typed 1A while the
// second has no type, a value with spaces around it, an empty Picture_2 between filled ones, test
// sections with nested counts and numbered entries, and a TESTING_HASH.
inline const char* kStructuredSysinfo = R"(<?xml version="1.0" encoding="UTF-8"?>
<System_Information>
<Imaging>
<Image_File>win11.wim</Image_File>
<Image_Script>deploy.cmd</Image_Script>
</Imaging>
<Product>Mervox</Product>
<Version>9.1.4</Version>
<Date>11/30/2024</Date>
<Time>23:50:00</Time>
<SystemName>Bench 3</SystemName>
<Location1>Building A</Location1>
<Location2>Row 7</Location2>
<Operator>jdoe</Operator>
<UserFieldCount>2</UserFieldCount>
<UserField0_Type>1A</UserField0_Type>
<UserField0_Name>Lot</UserField0_Name>
<UserField0>L-1</UserField0>
<UserField1_Name>Customer</UserField1_Name>
<UserField1>  Acme  </UserField1>
<Asset_Identifier>AS-1</Asset_Identifier>
<System_Chassis_Type>Notebook Portable</System_Chassis_Type>
<System_Manufacturer>Dell Inc.</System_Manufacturer>
<System_ProductName>Latitude 5490</System_ProductName>
<System_SKU>0817</System_SKU>
<System_UUID>4c4c4544-0031</System_UUID>
<System_Version>A01</System_Version>
<System_Serial_Number>PC77</System_Serial_Number>
<MAC_Address>AA:BB:CC:DD:EE:FF</MAC_Address>
<System_Memory>16 GB</System_Memory>
<Processor>Intel Core i5-8350U</Processor>
<Keyboard>US</Keyboard>
<Video>Intel UHD 620</Video>
<Display_Resolution>1920x1080</Display_Resolution>
<Display_Size>14</Display_Size>
<Display_Size_Est>14.1</Display_Size_Est>
<Bluetooth>Yes</Bluetooth>
<Fingerprint>No</Fingerprint>
<Original_Product_Key>ABCDE-12345</Original_Product_Key>
<System_Pricing>
<Price_High>250.5</Price_High>
<Price_Low>100</Price_Low>
</System_Pricing>
<Motherboard_Pricing>
<Price_High>40</Price_High>
</Motherboard_Pricing>
<Devices>
<Processor>
<Manufacturer>Intel</Manufacturer>
<Model>Core i5-8350U</Model>
<Speed>1700</Speed>
<Cores>4</Cores>
<Qty>1</Qty>
</Processor>
<Memory>
<Qty>2</Qty>
<Manufacturer>Samsung</Manufacturer>
<Model>M471A1K43CB1</Model>
<SerialNumber>S123</SerialNumber>
<Speed>2400</Speed>
<Size>8 GB</Size>
</Memory>
<Battery>
<Manufacturer>SMP</Manufacturer>
<Model>DELL 7FHHV</Model>
<Chemistry>LiP</Chemistry>
<Capacity>42000</Capacity>
<MaxCharge>39000</MaxCharge>
<Health>92</Health>
<Grade>A</Grade>
</Battery>
<Optical>
<Manufacturer>HL</Manufacturer>
<Model>DVD+-RW</Model>
<Description>GU90N</Description>
</Optical>
<Video_Adapter>Intel UHD Graphics 620</Video_Adapter>
<Component>
<Type>Webcam</Type>
<Model>Integrated Webcam</Model>
</Component>
<Component>
<Type>Toaster</Type>
<Model>Thing</Model>
</Component>
</Devices>
<Functional_Grade>A</Functional_Grade>
<Cosmetic_Grade>B</Cosmetic_Grade>
<System_Condition>
<Lid_Scratches>None</Lid_Scratches>
<Grade>C</Grade>
</System_Condition>
<Pictures>
<Picture_1>p1.jpg</Picture_1>
<Picture_2></Picture_2>
<Picture_3>p3.jpg</Picture_3>
</Pictures>
<KeyboardTest>
<Result>PASS</Result>
<Bad_Keys><Count>0</Count></Bad_Keys>
<Undetected_Keys><Count>3</Count></Undetected_Keys>
</KeyboardTest>
<USBTest>
<Result>FAIL</Result>
<Num_Failed>1</Num_Failed>
<Num_Tested>4</Num_Tested>
<Failed_Ports>2</Failed_Ports>
</USBTest>
<WifiTest>
<Result>PASS</Result>
<Interface_count>1</Interface_count>
<Wifi_0><Interface>wlan0</Interface><Status>up</Status></Wifi_0>
</WifiTest>
<BurnInTest>
<Result>PASS</Result>
<Test_01><Test_Name>CPU</Test_Name><Duty_Cycle>100</Duty_Cycle><Result>PASS</Result></Test_01>
<Test_02><Test_Name>RAM</Test_Name><Duty_Cycle>50</Duty_Cycle><Result>PASS</Result></Test_02>
</BurnInTest>
<External_Test1><Name>Ports</Name><Result>PASS</Result></External_Test1>
<SpeakerTest><Details>left only</Details></SpeakerTest>
<TESTING_HASH>0123456789abcd</TESTING_HASH>
</System_Information>
)";
