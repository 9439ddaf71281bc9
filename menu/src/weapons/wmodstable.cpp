// The weapon parts tables. The 85 weapons (hash and name), the Duke 1922's
// slots and parts and its first three game builds are the game's; every
// other row is a small SYNTHETIC set in the same layout, not the game's data.
// Written by tools/gen_wmods_table.py; the stand-in keeps its own copy.
#include "weapons/wmods.h"

namespace wmods {

// Position matters: kAboutRows runs parallel to this table and kBuildRows names a weapon by its
// index here, so moving a row means changing both. The last two columns are firstSlot and
// slotCount, a run in kSlotRows. The runs follow on without gaps: Duke 1922, at index 13, has 29
// and 15, so it owns slots 29 to 43 and the next weapon starts at 44. The one-slot weapons share
// 0xE6CE4F36 in the second column, so that value does not identify a weapon. A surplus row fails
// to compile, but a missing one leaves a zeroed row at the end.
const WeaponRow kWeaponRows[kWeaponRowCount] = {
    {0xD20C3144, 0xBB9A8CA6, 0x6B9F99FB, 0, 5},  // AdB FRA
    {0xD1882243, 0x5F2335DD, 0xC5D6314B, 5, 3},  // AdB M350
    {0x78F78BAD, 0x76A89B0D, 0xEE5F420E, 8, 3},  // AdB PD-90
    {0xA856495A, 0xE6CE4F36, 0x1F974378, 11, 1},  // Aluminum Bat
    {0xA13BCF8E, 0x748D4F5E, 0xC2C8883A, 12, 3},  // Assault Rifle (Story Version)
    {0x29E48687, 0xE6CE4F36, 0x2F1B81E0, 15, 1},  // Baseball Bat
    {0x665A20B5, 0xE6CE4F36, 0x7F8252D9, 16, 1},  // Basketball
    {0x8D6185FC, 0xE6CE4F36, 0x92BC3376, 17, 1},  // Bushcraft Knife
    {0x5EA6E528, 0xA3BF7F57, 0xDC82DA4A, 18, 3},  // BZI Vatra
    {0x4969611C, 0xE6CE4F36, 0x6D0F91F4, 21, 1},  // Combat Knife
    {0x3B209582, 0x94E7F849, 0xF6F43512, 22, 3},  // Deever Tech DSG
    {0x7115D13A, 0xC8E4FA43, 0x7D0BD137, 25, 3},  // Deever Tech GLR40
    {0xEC26DA4A, 0xE6CE4F36, 0x98040179, 28, 1},  // Diving Knife
    {0x63701876, 0x5EA59A44, 0x3CA840BD, 29, 15},  // Duke 1922
    {0x298D4E30, 0x725BF1D1, 0xE8188436, 44, 3},  // Duke 556
    {0x63900E61, 0xC4DF0B0D, 0xC5BD4921, 47, 3},  // Duke Mustang .357
    {0xB77A8708, 0xE6CE4F36, 0x83A3135C, 50, 1},  // Easter Egg
    {0xBB98E9A9, 0xE6CE4F36, 0xD19313FE, 51, 1},  // EDC Knife
    {0xF6F083A9, 0xE659D3DE, 0xB45AC4F8, 52, 3},  // Fairview FF-50
    {0x2F824957, 0x8952B75A, 0xAA3FE71B, 55, 3},  // Fairview FF-SR
    {0x29EB8AE0, 0xACB9225E, 0x2EB56041, 58, 3},  // Fairview Kalinga .50
    {0x1F1A340C, 0xE6CE4F36, 0xE2F64073, 61, 1},  // Fillet Knife
    {0x82ACE2D4, 0xE6CE4F36, 0xA59857E2, 62, 1},  // Flash Grenade
    {0x300AEA9F, 0xE6CE4F36, 0x176DE3E0, 63, 1},  // Football
    {0x73C0E6BD, 0xBC181D5B, 0x007905C3, 64, 3},  // Fortune & Son Gorse 425
    {0x13A8DC79, 0x332F0AB3, 0x5FD058FF, 67, 3},  // Fortune & Son Laird 350
    {0xF238661C, 0xE1DDA38C, 0x571F925B, 70, 3},  // Fortune & Son Moreland 850
    {0xC24E18BF, 0xE6CE4F36, 0xE8FE319C, 73, 1},  // Frag Grenade
    {0x2E40179C, 0x2A46D7F2, 0xEF8AFCFD, 74, 3},  // Girardi AZ1200
    {0xB46F4EFE, 0xF83B5A13, 0x13134530, 77, 3},  // Girardi ES18
    {0x362C337E, 0x680BD2BF, 0x078009D0, 80, 3},  // Girardi ES9
    {0xA4C51AAE, 0x7C08CC93, 0x6D7AECE8, 83, 3},  // Girardi Super400
    {0x218CBD7D, 0x6CCC0A9B, 0xE5680CFC, 86, 3},  // Girardi Verro
    {0x0208AC5F, 0xE6CE4F36, 0x37453961, 89, 1},  // Golf Club (Driver)
    {0x2B14D923, 0xE6CE4F36, 0x0C892042, 90, 1},  // Golf Club (Iron)
    {0x74FBF8D2, 0xE6CE4F36, 0xF0E77FA2, 91, 1},  // Golf Club (Mini Putter)
    {0x1D1EABBB, 0xE6CE4F36, 0x947E14EB, 92, 1},  // Golf Club (Putter)
    {0x6D3C24F6, 0xE6CE4F36, 0xF9033D97, 93, 1},  // Golf Club (Wedge)
    {0x8A47693C, 0x1CA68FDB, 0x5F3051D4, 94, 3},  // Goodwin Comshot 12
    {0xF2FB85F4, 0x48AD1264, 0xC8E2A9E9, 97, 3},  // Goodwin LMG 6
    {0x1FEF3CBD, 0xD1D8D52C, 0xF786A2DC, 100, 3},  // Hauners H-AT
    {0x5DDF8E20, 0xF21F8DFD, 0xEF64701B, 103, 3},  // Hauners H-AT (Story Version)
    {0xB0942FB7, 0xCE4FF647, 0x691353A7, 106, 3},  // Hawk & Little .38
    {0xE685E32F, 0xE4463637, 0x7375805D, 109, 3},  // Hawk & Little Mediator
    {0x796A1F2A, 0x423333F8, 0x1345F5C6, 112, 3},  // Hawk & Little Morgan
    {0x9A605B86, 0xE112CC09, 0x173F85D6, 115, 3},  // Hillinger Boomer
    {0x1CDD313E, 0xFF9892BF, 0x0F9222BD, 118, 3},  // Hillinger Heathen
    {0xACBF3E81, 0x0642A607, 0x38EF1E40, 121, 3},  // Hillinger M306
    {0xCF339C0D, 0x3AA1CB81, 0x8B02E0C4, 124, 3},  // Hillinger M306 TMR
    {0x6B992EEE, 0xE6CE4F36, 0xC9C48D7F, 127, 1},  // Hunting Knife
    {0x5875B5DC, 0xF38AD7FE, 0xB092B7AB, 128, 3},  // Klose K17
    {0x58A6DAA2, 0x03A7F86B, 0x37E61E21, 131, 3},  // Klose K17 MCD
    {0x01B42DD9, 0x508DBB36, 0xDB6EFB72, 134, 3},  // Kozlov Hind
    {0x62315124, 0xE182A32D, 0xC1C26799, 137, 3},  // Kozlov KVGA-12
    {0x5DD5E66D, 0x4921E589, 0x7399C97A, 140, 3},  // Kozlov KZ-59
    {0x6EE185AC, 0x2B2A8ACE, 0x6D7B21EB, 143, 3},  // Mason & Keen Longshot
    {0xDD26FA33, 0x34C963EA, 0x71391001, 146, 3},  // Mason & Keen Shortstraw
    {0x9BFBEA47, 0xE6CE4F36, 0x2DF3417D, 149, 1},  // Mini Football
    {0x517AB3F0, 0xE6CE4F36, 0x87CF9C0C, 150, 1},  // Molotov
    {0x7F0243FE, 0x18EC4ED5, 0x88E66E79, 151, 3},  // Pistol (Story Version)
    {0x25DCBACC, 0xE6CE4F36, 0xB64336CE, 154, 1},  // Pool Cue
    {0x9FCAD864, 0x888581A3, 0xF6BC7451, 155, 3},  // Schlamm DRX
    {0x42A2194A, 0xEAA9F306, 0xC2DC8D65, 158, 3},  // Schlamm DW-9
    {0xA96D4140, 0xEA7282DC, 0x52286921, 161, 3},  // Scorpio Akulus
    {0xA0F6D6A7, 0x4E547EAD, 0xCAD78F70, 164, 3},  // Scorpio Nipper .38
    {0xE33BF980, 0x97355AFD, 0xA2676AF4, 167, 3},  // Shotgun (Story Version)
    {0x3A7F4DE1, 0x6ED7E58F, 0xED21CC36, 170, 3},  // Shrewsbury Drifter
    {0xF6A49C8C, 0x91598217, 0x51E8A11E, 173, 3},  // Shrewsbury Hobo
    {0x3DB03763, 0x19D9DB98, 0x3FB3D9DF, 176, 3},  // Shrewsbury SM-69
    {0xC4E9D4ED, 0x9CEC8DEB, 0x5ACD4A81, 179, 3},  // Shrewsbury SMS-01
    {0x25EAE03C, 0xE6CE4F36, 0xBA5BFC0A, 182, 1},  // Sticky Bomb
    {0xA17B7528, 0xE6CE4F36, 0x8890229B, 183, 1},  // Survival Knife
    {0x3DEF9F33, 0xE6CE4F36, 0x62CF8845, 184, 1},  // Switchblade
    {0x7B806ACE, 0xE6CE4F36, 0x7A462A2E, 185, 1},  // Tennis Racket
    {0x7834603F, 0xE6CE4F36, 0x8BCA75BA, 186, 1},  // Unnamed Throwable
    {0xC35C9BF1, 0xE6CE4F36, 0xF7DF21AB, 187, 1},  // Volleyball
    {0xB371B958, 0x65C11879, 0xD46F45AE, 188, 3},  // Vom Feuer VF-G1
    {0x9B877501, 0x3EFA3635, 0x7D979E60, 191, 3},  // Vom Feuer VF5
    {0xEDDA1BF8, 0x0D83E6EE, 0x32387B4E, 194, 3},  // Vom Feuer VF5C
    {0x48281305, 0xE6CE4F36, 0x9E4A80AC, 197, 1},  // Wheee Disc
    {0x241C85A2, 0x85079D6B, 0xD773F6A9, 198, 3},  // Wortham W-10
    {0x77080F3E, 0xB980865C, 0xF62E340D, 201, 3},  // Wortham W-14
    {0x5694B416, 0xD19837AB, 0x6E8E071B, 204, 3},  // Wortham W-22
    {0x40C2BFB8, 0x9F1C96CA, 0xEC2BBDC3, 207, 3},  // Wortham WCR1
    {0x817F229B, 0x7E3D49FE, 0xEE23CBA7, 210, 3},  // Zhang Wu Type 9
};

// The fourth and fifth columns are firstOption and optionCount, a run in kPartRows; the last is an
// index into kPalettes, or -1 for none. Slot 0x2C3AF0A6 has 54 and 4, so its parts are rows 54 to
// 57. A slot with a palette has a count of 0, yet firstOption still carries the running total:
// 0x70E0E2B1 has 6 and 0, and the slot after it starts at 6 as well. Weapons point in here by
// position, so adding a slot to one weapon shifts firstSlot for every weapon after it.
const SlotRow kSlotRows[] = {
    {0x866A777A, 0, false, 0, 2, -1},
    {0x565486D5, 9, false, 2, 2, -1},
    {0x62A6463C, 8, false, 4, 2, -1},
    {0x70E0E2B1, 20, true, 6, 0, 0},
    {0x46A98E3B, 24, true, 6, 2, -1},
    {0x6DF5EBED, 0, false, 8, 2, -1},
    {0x7FB38F68, 7, false, 10, 2, -1},
    {0x904FB0A0, 20, true, 12, 0, 1},
    {0x2AA9A40E, 0, false, 12, 2, -1},
    {0x710DB0D5, 7, false, 14, 2, -1},
    {0x8654DB63, 22, true, 16, 0, 2},
    {0xE1FF5F7D, 24, true, 16, 3, -1},
    {0x6D43DDCC, 0, false, 19, 2, -1},
    {0x76FDF140, 7, false, 21, 2, -1},
    {0x1AD038E6, 22, true, 23, 0, 4},
    {0xD8178275, 24, true, 23, 3, -1},
    {0x4DE64E81, 24, true, 26, 3, -1},
    {0xE68925D7, 24, true, 29, 3, -1},
    {0x722D82E5, 0, false, 32, 2, -1},
    {0x63E2E650, 7, false, 34, 2, -1},
    {0x96BA4BFE, 22, true, 36, 0, 8},
    {0x01DF7958, 24, true, 36, 3, -1},
    {0x442549B3, 0, false, 39, 2, -1},
    {0x35D6AD16, 7, false, 41, 2, -1},
    {0x092A53CE, 22, true, 43, 0, 10},
    {0x33A47AAE, 0, false, 43, 2, -1},
    {0x05629E2B, 7, false, 45, 2, -1},
    {0x99B7C6DB, 20, true, 47, 0, 0},
    {0x5380FCF3, 24, true, 47, 3, -1},
    {0x907F4F9E, 0, false, 50, 2, -1},
    {0xA0372EEC, 29, false, 52, 2, -1},
    {0x2C3AF0A6, 2, false, 54, 4, -1},
    {0x9A1D5E21, 31, false, 58, 2, -1},
    {0xB3C6027A, 4, false, 60, 2, -1},
    {0xC81B0D17, 5, false, 62, 2, -1},
    {0xC5B5BC6F, 6, false, 64, 3, -1},
    {0xD48E6F13, 30, false, 67, 2, -1},
    {0xF7503AE7, 7, false, 69, 6, -1},
    {0x06FF21B4, 10, true, 75, 0, 6},
    {0xE52C5697, 11, true, 75, 3, -1},
    {0x197D1EB0, 14, true, 78, 0, 5},
    {0xC312A58A, 17, true, 78, 5, -1},
    {0x8CF182E6, 23, true, 83, 0, 12},
    {0x0F64ECC0, 24, true, 83, 12, -1},
    {0x1A8E0DDF, 0, false, 95, 2, -1},
    {0x7CF4D2AB, 7, false, 97, 2, -1},
    {0x6EBE363E, 22, true, 99, 0, 3},
    {0x729C8F3A, 0, false, 99, 2, -1},
    {0xA43CF27A, 7, false, 101, 2, -1},
    {0x9832DA66, 20, true, 103, 0, 4},
    {0x9F20DBE7, 24, true, 103, 3, -1},
    {0xB8BB0554, 24, true, 106, 3, -1},
    {0x267C81A5, 0, false, 109, 2, -1},
    {0xA4ED7E85, 7, false, 111, 2, -1},
    {0x92BEDA28, 22, true, 113, 0, 7},
    {0xB674C709, 0, false, 113, 2, -1},
    {0x68722AFD, 7, false, 115, 2, -1},
    {0x3D37D479, 20, true, 117, 0, 8},
    {0xC15BAAB2, 0, false, 117, 2, -1},
    {0xAF0A8610, 7, false, 119, 2, -1},
    {0x1D5DE2B5, 22, true, 121, 0, 9},
    {0x94E09C0B, 24, true, 121, 3, -1},
    {0xAA39BD58, 24, true, 124, 3, -1},
    {0x7A13327B, 24, true, 127, 3, -1},
    {0x48FF4928, 0, false, 130, 2, -1},
    {0x193CE950, 7, false, 132, 2, -1},
    {0xAB8E8DF5, 22, true, 134, 0, 2},
    {0xA882C4E7, 0, false, 134, 2, -1},
    {0xF6ECE1BA, 7, false, 136, 2, -1},
    {0xC8A40529, 20, true, 138, 0, 3},
    {0x8278A3C8, 0, false, 138, 2, -1},
    {0xE5F8EA6B, 7, false, 140, 2, -1},
    {0xF8128E9E, 22, true, 142, 0, 4},
    {0xF4D27AFD, 24, true, 142, 3, -1},
    {0x7F1BCB10, 0, false, 145, 2, -1},
    {0x8D62E79E, 7, false, 147, 2, -1},
    {0x5B99040B, 22, true, 149, 0, 1},
    {0x3C7E7D79, 0, false, 149, 2, -1},
    {0x273C52F5, 7, false, 151, 2, -1},
    {0xD7FA3472, 20, true, 153, 0, 7},
    {0x25E24720, 0, false, 153, 2, -1},
    {0x3FCA7AF0, 7, false, 155, 2, -1},
    {0x0BC412E4, 22, true, 157, 0, 8},
    {0xBDC4BBE3, 0, false, 157, 2, -1},
    {0xD38BE771, 7, false, 159, 2, -1},
    {0xE6E38E20, 20, true, 161, 0, 9},
    {0x040AC091, 0, false, 161, 2, -1},
    {0xF5D42424, 7, false, 163, 2, -1},
    {0xA8BC89F6, 22, true, 165, 0, 10},
    {0x79EF93C9, 24, true, 165, 3, -1},
    {0x6E19E5A7, 24, true, 168, 3, -1},
    {0x3542092A, 24, true, 171, 3, -1},
    {0x53934D54, 24, true, 174, 3, -1},
    {0x80720255, 24, true, 177, 3, -1},
    {0xE687BE09, 0, false, 180, 2, -1},
    {0xF4B85A6A, 7, false, 182, 2, -1},
    {0xBA66E5C4, 22, true, 184, 0, 1},
    {0x2F8044DE, 0, false, 184, 2, -1},
    {0xE114A808, 7, false, 186, 2, -1},
    {0x2AD2BB83, 20, true, 188, 0, 1},
    {0xA9187C0E, 0, false, 188, 2, -1},
    {0x7CE823AE, 7, false, 190, 2, -1},
    {0x5E98670F, 22, true, 192, 0, 7},
    {0xA1BBC8A0, 0, false, 192, 2, -1},
    {0x4F8E2446, 7, false, 194, 2, -1},
    {0x064711B9, 20, true, 196, 0, 8},
    {0x440D707F, 0, false, 196, 2, -1},
    {0x362DD4C0, 7, false, 198, 2, -1},
    {0x5EB7A5D7, 22, true, 200, 0, 9},
    {0x33FC0121, 0, false, 200, 2, -1},
    {0x4641A5AC, 7, false, 202, 2, -1},
    {0xA06C5A08, 20, true, 204, 0, 10},
    {0xE97EF6B8, 0, false, 204, 2, -1},
    {0xB731121D, 7, false, 206, 2, -1},
    {0xF35F8A49, 22, true, 208, 0, 0},
    {0x82FA25F5, 0, false, 208, 2, -1},
    {0x719B8338, 7, false, 210, 2, -1},
    {0x5E4B5C98, 20, true, 212, 0, 1},
    {0x19A9EA9C, 0, false, 212, 2, -1},
    {0xABE78F19, 7, false, 214, 2, -1},
    {0xB626A397, 22, true, 216, 0, 2},
    {0x090C8DDB, 0, false, 216, 2, -1},
    {0x1AB1B125, 7, false, 218, 2, -1},
    {0x246F44A0, 20, true, 220, 0, 3},
    {0x9C0D2483, 0, false, 220, 2, -1},
    {0x17921B93, 7, false, 222, 2, -1},
    {0x47D3FC16, 22, true, 224, 0, 4},
    {0x3E97ED70, 24, true, 224, 3, -1},
    {0xFA29814C, 0, false, 227, 2, -1},
    {0x6641597E, 7, false, 229, 2, -1},
    {0x98813DFD, 22, true, 231, 0, 1},
    {0xEE4B4F8C, 0, false, 231, 2, -1},
    {0x1C3A2B69, 7, false, 233, 2, -1},
    {0x54BC1C70, 20, true, 235, 0, 7},
    {0x46B253A2, 0, false, 235, 2, -1},
    {0x374CB4D7, 7, false, 237, 2, -1},
    {0x2B4D9CD9, 22, true, 239, 0, 8},
    {0x13E3364D, 0, false, 239, 2, -1},
    {0x3BBE0602, 7, false, 241, 2, -1},
    {0x49FDA281, 20, true, 243, 0, 9},
    {0x7E658615, 0, false, 243, 2, -1},
    {0xB133EBB1, 7, false, 245, 2, -1},
    {0xA2EC4F22, 22, true, 247, 0, 10},
    {0xD6394DBF, 0, false, 247, 2, -1},
    {0xE4A7EA9C, 7, false, 249, 2, -1},
    {0x7A6E162A, 20, true, 251, 0, 0},
    {0xF8C05D50, 0, false, 251, 2, -1},
    {0x602BAC25, 7, false, 253, 2, -1},
    {0x4E7D08C8, 22, true, 255, 0, 1},
    {0x260C9F83, 24, true, 255, 3, -1},
    {0xCC29004C, 24, true, 258, 3, -1},
    {0xDAD8A51E, 0, false, 261, 2, -1},
    {0x16E01D30, 7, false, 263, 2, -1},
    {0x04FF796B, 20, true, 265, 0, 4},
    {0xEBE8640C, 24, true, 265, 3, -1},
    {0x3CD2AED9, 0, false, 268, 2, -1},
    {0x9EED730D, 7, false, 270, 2, -1},
    {0x71329798, 20, true, 272, 0, 1},
    {0x3E0F53F2, 0, false, 272, 2, -1},
    {0xF33ABE46, 7, false, 274, 2, -1},
    {0xE1941AF9, 22, true, 276, 0, 7},
    {0xEE5E26EB, 0, false, 276, 2, -1},
    {0x44ADD37D, 7, false, 278, 2, -1},
    {0x1A597EE1, 20, true, 280, 0, 8},
    {0x6E5AC39D, 0, false, 280, 2, -1},
    {0xD8B39849, 7, false, 282, 2, -1},
    {0xEAF13CC4, 22, true, 284, 0, 9},
    {0xDC945FDD, 0, false, 284, 2, -1},
    {0x13954DD6, 7, false, 286, 2, -1},
    {0x2146E939, 20, true, 288, 0, 10},
    {0x8F4E863A, 0, false, 288, 2, -1},
    {0xF5C2D309, 7, false, 290, 2, -1},
    {0xE81D37BE, 22, true, 292, 0, 0},
    {0x61D1695A, 0, false, 292, 2, -1},
    {0x34088DC9, 7, false, 294, 2, -1},
    {0x069332D7, 20, true, 296, 0, 1},
    {0xF9E7E415, 0, false, 296, 2, -1},
    {0xA1FEB440, 7, false, 298, 2, -1},
    {0x8CCD89DE, 22, true, 300, 0, 2},
    {0xCF5D9525, 0, false, 300, 2, -1},
    {0x3D1BF0A0, 7, false, 302, 2, -1},
    {0xEC494EFC, 20, true, 304, 0, 3},
    {0xE152DCC3, 24, true, 304, 3, -1},
    {0xA1F74FEE, 24, true, 307, 3, -1},
    {0x963F047D, 24, true, 310, 3, -1},
    {0x376F5EE3, 24, true, 313, 3, -1},
    {0xC32EC53E, 24, true, 316, 3, -1},
    {0xD84EEE76, 24, true, 319, 3, -1},
    {0x2589EFA3, 0, false, 322, 2, -1},
    {0x364C1127, 7, false, 324, 2, -1},
    {0x490DB6AA, 22, true, 326, 0, 10},
    {0xFE6C197F, 0, false, 326, 2, -1},
    {0x252966F9, 7, false, 328, 2, -1},
    {0x11DFC066, 20, true, 330, 0, 0},
    {0x7B423FDE, 0, false, 330, 2, -1},
    {0x64841262, 7, false, 332, 2, -1},
    {0xD6987689, 22, true, 334, 0, 1},
    {0x5ABC544D, 24, true, 334, 3, -1},
    {0x390C27A1, 0, false, 337, 2, -1},
    {0x27FA857E, 7, false, 339, 2, -1},
    {0x5CA8EEDA, 22, true, 341, 0, 3},
    {0x1F4F4AE2, 0, false, 341, 2, -1},
    {0x50CB2DD9, 7, false, 343, 2, -1},
    {0x3A910165, 20, true, 345, 0, 4},
    {0x38E4388C, 0, false, 345, 2, -1},
    {0x459A51F8, 7, false, 347, 2, -1},
    {0x5749F557, 22, true, 349, 0, 1},
    {0x3B1D979D, 0, false, 349, 2, -1},
    {0x6F3AFFDB, 7, false, 351, 2, -1},
    {0x7C7C9A5E, 20, true, 353, 0, 1},
    {0x06347CF4, 0, false, 353, 2, -1},
    {0xF3E6D859, 7, false, 355, 2, -1},
    {0xD24B958B, 22, true, 357, 0, 7},
};
// This is 213, which the last weapon row confirms with 210 + 3. The array takes its length from
// its rows, so sizeof can only be applied where they are visible, and code elsewhere needs this
// constant as its bound.
const size_t kSlotRowCount = sizeof(kSlotRows) / sizeof(kSlotRows[0]);

// Rows are grouped by slot, and a slot reaches its group by position, so adding a part means
// raising that slot's optionCount and the firstOption of all later slots. The hash identifies a
// part; names repeat from slot to slot and may be empty. A 1 in the fifth column appears only on
// the first row of a group, with zeros in the three columns before it, and some groups have none.
// The two hexadecimal columns pair up within a weapon: 0x0008 is in the second of them for
// 0x327C0C21 and 0x40FBA92C, and in the first for 0xCCB068AF and 0xDEA10C84.
const PartRow kPartRows[] = {
    {0xD17218A8, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0x3ADA1B5B, -2, 0, 4, 0, 0x0000, 0x0000, "Long"},
    {0x327C0C21, 2, -1, 0, 0, 0x0000, 0x0008, "Folding"},
    {0x40FBA92C, 0, 1, 0, 0, 0x0000, 0x0008, "Fixed"},
    {0xCCB068AF, 0, 2, 0, 0, 0x0008, 0x0000, "Holo Sight"},
    {0xDEA10C84, -2, 3, 2, 0, 0x0008, 0x0000, "Scope"},
    {0x771EC7E7, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xDE331616, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xAD0C2C6F, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0x7738C0C9, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0xE7469CAE, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0xF5113843, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0xA64D25BF, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0xB79A4859, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x8CB5A339, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0x9B4E406A, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0xE355E635, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x8C2CB7E4, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x75878A9A, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x875AECF9, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0xCDF6FA30, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x49CAB0BF, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0x68D9EEDD, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0xBE6CF8AD, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x8FA31B1A, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xA211BFF7, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x4F77DC12, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xEC5615D0, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xFDCC38BC, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x1AD4B0E4, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x77F66B26, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x3F6079FB, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xE3AB39E3, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0xF0DD5447, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x1938043F, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0x46E05F8F, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0x755559B3, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xCE2A8B60, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xDC33A772, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x66112CE8, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0x8FC2804A, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x7315D386, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0x88DFFF1A, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0xE5070780, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0x1D6A7846, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x2EE08EB1, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0x3D0F2B0E, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0x11FAD342, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x0844BFD6, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x3D2FA9AF, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xD69F21D9, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0xCCE50E65, -3, 0, 3, 0, 0x0000, 0x0000, "Heavy"},
    {0x9714CFC9, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0x850F2BBE, 0, 0, 0, 0, 0x0000, 0x0001, "Tactical"},
    {0xF0A53B7B, 0, 0, 0, 1, 0x0000, 0x0000, "Standard Wood"},
    {0xDF6298F6, 0, 0, 0, 0, 0x0000, 0x0000, "Modern Polymer"},
    {0xBC4F52D0, 0, 0, 0, 0, 0x0000, 0x0000, "Modern Wood"},
    {0x6E193665, 0, 0, 0, 0, 0x0000, 0x0000, "Standard Polymer"},
    {0xA2E90C7A, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0xEFFEA6A4, 0, 0, 0, 0, 0x0000, 0x0000, "Modern"},
    {0x94C08A42, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0xA395A7EC, 0, 0, 0, 0, 0x0000, 0x0000, "Night Glow"},
    {0xA99B8491, -2, 0, 0, 0, 0x0001, 0x0000, "Brighthour Compact"},
    {0x35AF9CBB, -3, 0, 0, 0, 0x0001, 0x0000, "Convert Compact"},
    {0xE56E7AAA, 0, 0, 0, 1, 0x0000, 0x0000, "8-Round"},
    {0xAC9888FF, -3, 0, 0, 0, 0x0000, 0x0000, "10-Round"},
    {0xC1E1B391, -4, 0, 0, 0, 0x0000, 0x0000, "15-Round"},
    {0x90F72903, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0xD7E2B6D9, 0, 0, 0, 0, 0x0000, 0x0000, "Flared"},
    {0x7CAB09DC, -3, 2, -3, 0, 0x0000, 0x0000, "Aftermath Suppressor"},
    {0x6311D6AE, -2, 1, -2, 0, 0x0000, 0x0000, "Deever Tech Suppressor"},
    {0x50D73239, -1, 2, 0, 0, 0x0000, 0x0000, "Duke Compensator"},
    {0x47951FB5, 0, 2, -1, 0, 0x0000, 0x0000, "Fugazi Compensator"},
    {0x37697F5E, -1, 1, 0, 0, 0x0000, 0x0000, "Muzzle Brake"},
    {0x258BDBA3, 0, 0, 0, 0, 0x0000, 0x0000, "Thread Cap"},
    {0x44FA56AA, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x742D350F, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x2AA021F6, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xCEB1887E, 0, 0, 0, 0, 0x0000, 0x0000, "Coatrez Gloss"},
    {0xDFFB2B11, 0, 0, 0, 0, 0x0000, 0x0000, "Polymer Dye"},
    {0xA32FB17B, 0, 0, 0, 0, 0x0000, 0x0000, "Cerakote Satin"},
    {0x00CE6CB7, 0, 0, 0, 0, 0x0000, 0x0000, "Hydro Dip"},
    {0xC9387D8C, 0, 0, 0, 0, 0x0000, 0x0000, "Powder Coat"},
    {0x38DB721D, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x4FAC9FBF, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x5D563B12, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x703E60E2, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x60DDAD06, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x94682935, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xAB1F56A3, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xB8D3F20C, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xCF921F88, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xDD5FBB23, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xE007084F, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x141F707F, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xD5F0663D, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0xF9DFAE1F, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x2B060431, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0x3CB3A78C, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0x0C709D3E, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0x38FEF65A, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x4763876A, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0xB596E3CF, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0x8E9B8B19, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xE36C34B9, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xB19D511C, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xC0340E64, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xEA476272, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xDC7DC6DF, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x21DCC892, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0x318FE7F8, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0xB7499B8A, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0xC4B8B668, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0xD7933141, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0x81CA05B0, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x658D9C25, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0x53E8F8E0, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0x704935D0, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0x5DEA9113, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0xF633525F, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0xCCF4FFE3, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0xDFE87517, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x1268DA4B, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xC44CBDE0, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xDF5C1DD2, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x08B07066, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x273AAD7A, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x18704517, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x2A32689B, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xAA27E884, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x52CAD6FC, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0x610D7381, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0xBA0C3E32, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0xE4A39360, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0x2B493F2C, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0x353252FE, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x69E0E511, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0x639FD88F, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0x1E8B3C37, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0x4B4595CB, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x0D13E082, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0xE1148884, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0x446371D4, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xD5F214F7, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xE814393B, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xB22B4D5B, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0xA05BA9BC, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x1C0C1956, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0x2E55BDE9, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0x80AF320A, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0x7C0C28D0, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0xAD4C6066, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0x9BE43D96, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0x05756A31, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0x10978075, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0xACE96FED, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0x3A970B4A, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0xB909AAF1, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0xAAD20E82, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x38B23635, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0x85995012, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0xB22DC1C4, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0xC772EC4E, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x53CDB076, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0x461014FB, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0x107115E6, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x93D61CAE, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x96082112, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x16F68014, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xE16294ED, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x14A8FB79, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xB974E0B4, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xA7A5BD16, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x95C11949, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x35D6C9F7, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x2B94B573, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x585A0EFD, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xAC0FA86C, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x9E4B0CE3, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x888CE167, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x3821C903, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0x4A6F6D9E, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x02F05456, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0x0EB96BE8, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0xA7991301, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0xB976B6BC, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x4FF4EAF1, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0x1E6187CB, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0xCF472002, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0xC1C584FF, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x2C7030CE, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0x3E25D439, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0x768101E4, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0x60475575, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x4919BCD3, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0x9783D9A6, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0x96606DE4, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0x83AAC879, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x44FD1810, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0x53A2355A, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0x507F6EA6, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0x1AC2032C, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0xD98FA4B2, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0x041EF9D0, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0x434DCF5C, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0x51796BB3, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x721F1903, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0x5A286916, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0x9DDF5167, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0x571143CC, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0xF086296C, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0x99CFFBF1, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0x08A68681, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0x19F4A91D, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0xB914D41E, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0x72CAC78B, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0x26794F0F, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0x5766B0E9, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0xCA8DA246, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0x9CACC685, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0xFFD99F77, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0x1199C2F7, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x9B45EDEE, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0x2483006A, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0x31E0BDA6, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x3F275833, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x4D6C74BD, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xE70B3C8C, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0x9A9DA3B6, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0xCB382E37, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0xDDC85357, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0xAA25FB30, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0x38E798B5, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x25DE61D6, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0xD38ABD34, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0x4EF22A96, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0xA3FFD4A0, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0xF2292021, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0xDAA07110, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0xCDA24434, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0xA597741B, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0xFEA67624, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0xF2705DB8, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0xBF042ADA, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0x5443555E, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x34041B45, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0x6624FF86, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0xF7211804, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0x6A807EC1, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x2E8C737A, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0x0602A26B, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0xD90D7AC9, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0xBEA545F9, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x4268CCA3, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0x1AC7FD62, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0x46EEC96C, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x5D1AF5C4, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x34682457, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xB4D70109, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xC6A4A4A4, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x18A848A6, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x0C0A2C04, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0x16D941A2, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x96800A54, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0xC8B6EEC1, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0xBC151306, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xDA544F84, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x88152AFF, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xA0ABC8AC, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0xB30D6D6F, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x0FBC1E66, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0xDA65B3BA, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0x7E63433A, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0x8F78E565, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x0498354B, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0xCF22CA5D, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0x1A61B131, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0xF1135E95, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x33BF8EF0, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0xA14EEA15, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0x2D538E62, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0x1F1D71F6, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x60084949, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0x4E5225DD, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0xFBE46A27, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0xF1955589, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x856C5B6B, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0x9793FFC6, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0x8DCEAC99, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0x706871C9, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0xDF8A5ECB, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0x5FAEDF12, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0x1044C964, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0x01B22C3F, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x2EE8743B, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0xBCB88FDD, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0xF7A7316C, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0xC74FD0BE, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x9F6FB136, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0x95399CCA, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0xD066304C, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0xE2BCD4F9, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0xD6AF7413, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0xC87CD7AE, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0xC2BD5508, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xADAF2AEC, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x9F618E51, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xD6501519, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xE485B184, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xFA22DCBE, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xF66B5392, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x0C167EE8, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x9974199D, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xBF9E0F13, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x89E3A39F, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x9B6E46B4, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x0C2A5EE8, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xB31C2CCD, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x9D560141, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xD0E21D17, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xB2B2E0B1, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xA879CC3F, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x61107F6B, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0xC099BE7C, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x6EE79DDB, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0x5B08761D, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0xCFDA4801, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0x1EA1E593, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x1B7D16F3, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0x09067206, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0xC814021D, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0xF6EA5FC9, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x6649B617, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0x707ECA81, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0x91AA613A, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x83E7C5B5, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0xBC7EB6D2, 0, 0, 0, 0, 0x0000, 0x0000, ""},
    {0x03EFABBD, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0xF1A18721, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x97B38C79, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0xC5ED68EC, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0xD2D67DA7, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0x3150BA86, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x4A170074, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0x7416D477, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0x8247A4CA, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0x73260687, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x04D7DAB4, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0xF2ACB65E, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0xEEBA39D3, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0xE0FF9E5E, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x8533CF96, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0x66C992C2, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
    {0x594326AA, 0, 0, 0, 1, 0x0000, 0x0000, "Standard"},
    {0x21FFB820, -2, 0, 2, 0, 0x0000, 0x0000, "Heavy"},
    {0x1AA6AE28, -1, 1, -1, 0, 0x0000, 0x0000, "Suppressor"},
    {0x7D59738C, -1, 2, 0, 0, 0x0000, 0x0000, "Compensator"},
};
// This is 357, the same as firstOption of the last slot, 0xD24B958B. That slot has no options, so
// its start one past the end is never read. If the two numbers differ after an edit, the runs in
// kSlotRows no longer line up with the parts.
const size_t kPartRowCount = sizeof(kPartRows) / sizeof(kPartRows[0]);

// Each row is a hash followed by the start and length of a run in kFinishRows. Slots name a
// palette by its position here, so the order cannot change without changing kSlotRows. Slot
// 0x197D1EB0, for example, has palette 5, whose row holds 25 and 6, so it offers finishes 25 to
// 30, from Gunmetal to 0x6B58FE0A. Slots can share a palette: 0x70E0E2B1 and 0x99B7C6DB both use
// palette 0, and an edit to its run changes both. The runs are contiguous, so lengthening one
// moves the start of each later one.
const Palette kPalettes[kPaletteCount] = {
    {0xF203CB98, 0, 5},
    {0xE3CF2F2F, 5, 5},
    {0x6349AE26, 10, 5},
    {0x4E1483BC, 15, 5},
    {0xB8EE596E, 20, 5},
    {0xA983BA99, 25, 6},
    {0x8AF8FD88, 31, 5},
    {0x7501D19A, 36, 5},
    {0x67CC372F, 41, 5},
    {0x50760883, 46, 5},
    {0x2AB1FD87, 51, 5},
    {0x16F3D60B, 56, 5},
    {0x3F03A62A, 61, 4},
};

// The order is set by the palette runs, so a finish belongs to a palette purely by where it
// stands. The hash is the key, not the name: Matte Black appears under ten hashes, once in each of
// ten palettes. Of the 44 rows with an empty name, 33 have their hash in kColourRows and 11 do
// not, 0x53607461 among them, so code that labels a finish has to cope with finding neither a name
// nor a colour. The rows with a name have no colour row.
const FinishRow kFinishRows[] = {
    {0x96F47B8C, ""},
    {0x653B981B, ""},
    {0x77793C96, ""},
    {0x41BDD11C, "Matte Black"},
    {0x53607461, ""},
    {0xAF073C02, ""},
    {0xA1F62188, ""},
    {0x984D0E36, ""},
    {0x5FB41D4D, "Matte Black"},
    {0x717E40E1, ""},
    {0x535E935B, ""},
    {0x10560D2F, ""},
    {0x3E93E9AA, ""},
    {0xEA9041A4, "Matte Black"},
    {0x1FD6AC30, ""},
    {0x06A5B1B1, ""},
    {0x5CF15E47, ""},
    {0x22116888, ""},
    {0xF8951590, "Matte Black"},
    {0x6312EA86, ""},
    {0xAFEFD5D7, ""},
    {0x9C34AE61, ""},
    {0x8E089209, ""},
    {0x66BAC36A, "Matte Black"},
    {0x18D3A79D, ""},
    {0x228EEC7B, "Gunmetal"},
    {0x14214FA0, "Polished Brass"},
    {0x21D9EB0D, ""},
    {0x07B1B6BD, ""},
    {0xF53B11D0, ""},
    {0x6B58FE0A, ""},
    {0xB9DDADE9, "Woodland"},
    {0x3E1BB663, "Tiger Stripe"},
    {0x30589ADD, "Digital"},
    {0x62C67FB8, "Urban"},
    {0xF317A05C, "Desert"},
    {0x011B5C25, ""},
    {0x12B4FF58, ""},
    {0x9D8F150E, ""},
    {0xABD1B193, "Matte Black"},
    {0x5005F9F5, ""},
    {0x822B67A2, ""},
    {0x6E5AC001, ""},
    {0x6DB5BEB7, ""},
    {0x5BE61B18, "Matte Black"},
    {0x532789C3, ""},
    {0xB19C972F, ""},
    {0xC3D6BBA3, ""},
    {0x23CDFB8C, ""},
    {0xF5A41F39, "Matte Black"},
    {0xC84BC489, ""},
    {0x85C627A9, ""},
    {0xCC103424, ""},
    {0x9E29D870, ""},
    {0x57FBCBF9, "Matte Black"},
    {0x69896F14, ""},
    {0x96D166FD, ""},
    {0x24560208, ""},
    {0xDABC6EBE, ""},
    {0x67F2092B, "Matte Black"},
    {0xB70DA761, ""},
    {0x4FA2692E, "Walnut"},
    {0xDEC08778, "Cherry"},
    {0x3506B3F7, "Ebony"},
    {0x42964F16, "Natural"},
};
// This is 65, where the last palette's run ends with 61 + 4. A finish added at the end is outside
// every palette until one of the runs is extended to cover it.
const size_t kFinishRowCount = sizeof(kFinishRows) / sizeof(kFinishRows[0]);

// Maps a finish hash to a small colour number. Different finishes may share a number: 0x21D9EB0D
// and 0x77793C96 both give 2, and 0x07B1B6BD and 0x9E29D870 both give 32, so the number cannot be
// turned back into one finish. The numbers run from 0 to 35 with 15 to 20 not used by these rows,
// so a list indexed by them needs 36 entries, not one per row. Rows ascend by hash, unlike
// kFinishRows, whose order follows the palettes; a new row goes in by its hash.
const ColourRow kColourRows[] = {
    {0x011B5C25, 21},  // Light Gray
    {0x06A5B1B1, 9},  // Crimson
    {0x07B1B6BD, 32},  // Red
    {0x10560D2F, 7},  // Charcoal
    {0x12B4FF58, 22},  // Lime
    {0x21D9EB0D, 2},  // Black
    {0x22116888, 11},  // Dark Brown
    {0x23CDFB8C, 29},  // Pink
    {0x24560208, 34},  // Royal Blue
    {0x3E93E9AA, 8},  // Copper
    {0x535E935B, 6},  // Burnt Orange
    {0x5CF15E47, 10},  // Cyan
    {0x653B981B, 1},  // Beige
    {0x6B58FE0A, 27},  // Olive Drab
    {0x6DB5BEB7, 26},  // Navy
    {0x6E5AC001, 25},  // Mint
    {0x77793C96, 2},  // Black
    {0x822B67A2, 24},  // Maroon
    {0x85C627A9, 30},  // Plum
    {0x8E089209, 14},  // Forest Green
    {0x96D166FD, 33},  // Rose
    {0x96F47B8C, 0},  // Amber
    {0x984D0E36, 5},  // Brown
    {0x9C34AE61, 13},  // Dark Green
    {0x9D8F150E, 23},  // Magenta
    {0x9E29D870, 32},  // Red
    {0xA1F62188, 4},  // Bronze
    {0xAF073C02, 3},  // Blue
    {0xAFEFD5D7, 12},  // Dark Gray
    {0xB19C972F, 27},  // Olive Drab
    {0xC3D6BBA3, 28},  // Orange
    {0xCC103424, 31},  // Purple
    {0xDABC6EBE, 35},  // Sage
};
// This is 33, about half the number of finishes, so a search by finish hash must allow for no
// match: 0x41BDD11C, named Matte Black, has no row.
const size_t kColourRowCount = sizeof(kColourRows) / sizeof(kColourRows[0]);

// Row n describes row n of kWeaponRows. No hash is stored here, so only the position links the
// two, and the trailing names are the one visible check on it. Empty strings and zeros stand where
// a row has no details, and a row may be partly filled: Baseball Bat has only its last two
// numbers, 70 and 20, while Duke 1922 at index 13 has every column. Whether one column is filled
// therefore says nothing about the others. The bound is that of kWeaponRows, so a forgotten last
// row compiles and reads as zeroed.
const AboutRow kAboutRows[kWeaponRowCount] = {
    {"Battle Rifle", "Armurerie de Belgique", "7.62×51mm", "Full Auto", 50, 58, 53, 69, 20, 300, 26.0f, 250.0f},  // AdB FRA
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // AdB M350
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // AdB PD-90
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Aluminum Bat
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Assault Rifle (Story Version)
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 70.0f, 20.0f},  // Baseball Bat
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Basketball
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Bushcraft Knife
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // BZI Vatra
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Combat Knife
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Deever Tech DSG
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Deever Tech GLR40
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Diving Knife
    {"Heavy Pistol", "Duke", ".45 Cal", "Semi-Auto", 48, 55, 80, 46, 8, 100, 40.0f, 250.0f},  // Duke 1922
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Duke 556
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Duke Mustang .357
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Easter Egg
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // EDC Knife
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Fairview FF-50
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Fairview FF-SR
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Fairview Kalinga .50
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Fillet Knife
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Flash Grenade
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Football
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Fortune & Son Gorse 425
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Fortune & Son Laird 350
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Fortune & Son Moreland 850
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Frag Grenade
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Girardi AZ1200
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Girardi ES18
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Girardi ES9
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Girardi Super400
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Girardi Verro
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 45.0f, 1.6f},  // Golf Club (Driver)
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Golf Club (Iron)
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Golf Club (Mini Putter)
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Golf Club (Putter)
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Golf Club (Wedge)
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Goodwin Comshot 12
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Goodwin LMG 6
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Hauners H-AT
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Hauners H-AT (Story Version)
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Hawk & Little .38
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Hawk & Little Mediator
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Hawk & Little Morgan
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Hillinger Boomer
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Hillinger Heathen
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Hillinger M306
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Hillinger M306 TMR
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Hunting Knife
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Klose K17
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Klose K17 MCD
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Kozlov Hind
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Kozlov KVGA-12
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Kozlov KZ-59
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Mason & Keen Longshot
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Mason & Keen Shortstraw
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Mini Football
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Molotov
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Pistol (Story Version)
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Pool Cue
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Schlamm DRX
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Schlamm DW-9
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Scorpio Akulus
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Scorpio Nipper .38
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Shotgun (Story Version)
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Shrewsbury Drifter
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Shrewsbury Hobo
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Shrewsbury SM-69
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Shrewsbury SMS-01
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Sticky Bomb
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Survival Knife
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Switchblade
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Tennis Racket
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Unnamed Throwable
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Volleyball
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Vom Feuer VF-G1
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Vom Feuer VF5
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Vom Feuer VF5C
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Wheee Disc
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Wortham W-10
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Wortham W-14
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Wortham W-22
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Wortham WCR1
    {"", "", "", "", 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},  // Zhang Wu Type 9
};

// Each row is an index into kWeaponRows, then the start and length of a run in kBuildItems. A
// weapon can have several builds, kept in adjacent rows: index 13, Duke 1922, has 5 and 5, 10 and
// 7, then 17 and 4, which are items 5 to 9, 10 to 16 and 17 to 20. Because the weapon is given by
// index and not by hash, inserting a weapon ahead of it makes these rows point at the wrong gun
// without any compile error.
const BuildRow kBuildRows[] = {
    {0, 0, 1},  // AdB FRA
    {0, 1, 3},  // AdB FRA
    {1, 4, 1},  // AdB M350
    {13, 5, 5},  // Duke 1922
    {13, 10, 7},  // Duke 1922
    {13, 17, 4},  // Duke 1922
};
// This is 6, covering just three weapons, so finding no build for a weapon is the usual case.
const size_t kBuildRowCount = sizeof(kBuildRows) / sizeof(kBuildRows[0]);

// Each pair is a slot hash and the hash of what goes in it, the same shape as the pairs of a
// Setup. The second hash is a part for an ordinary slot but a finish for a slot with a palette:
// the first pair puts 0x77793C96, finish 2 of palette 0, in slot 0x70E0E2B1. The next three give
// the second AdB FRA build Fixed, Scope and Long. A build names only some of its weapon's slots;
// those of Duke 1922 name 5, 7 and 4 of its 15. Within a build the pairs ascend by slot hash, not
// in kSlotRows order.
const BuildItem kBuildItems[] = {
    {0x70E0E2B1, 0x77793C96},
    {0x565486D5, 0x40FBA92C},
    {0x62A6463C, 0xDEA10C84},
    {0x866A777A, 0x3ADA1B5B},
    {0x7FB38F68, 0xE7469CAE},
    {0x0F64ECC0, 0x60DDAD06},
    {0x2C3AF0A6, 0xDF6298F6},
    {0x9A1D5E21, 0xEFFEA6A4},
    {0xB3C6027A, 0xA395A7EC},
    {0xF7503AE7, 0x7CAB09DC},
    {0x2C3AF0A6, 0xDF6298F6},
    {0x907F4F9E, 0xCCE50E65},
    {0x9A1D5E21, 0xEFFEA6A4},
    {0xA0372EEC, 0x850F2BBE},
    {0xB3C6027A, 0xA395A7EC},
    {0xD48E6F13, 0xD7E2B6D9},
    {0xF7503AE7, 0x258BDBA3},
    {0x2C3AF0A6, 0xDF6298F6},
    {0x9A1D5E21, 0xEFFEA6A4},
    {0xA0372EEC, 0x850F2BBE},
    {0xB3C6027A, 0xA395A7EC},
};
// This is 21, matching the end of the last build's run, 17 + 4. Builds do not share items: pairs
// that recur, such as 0x2C3AF0A6 with 0xDF6298F6, are written out again in each run, so changing
// one build leaves the others as they are.
const size_t kBuildItemCount = sizeof(kBuildItems) / sizeof(kBuildItems[0]);

}  // namespace wmods
