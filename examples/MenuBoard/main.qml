import QtQuick 2.15
import Velmo.Components 1.0

// A menu board: the day's list on the left, dish cards on the right whose
// highlight walks from card to card, and a carousel of the specials below.
Rectangle {
    id: board
    width: 1920
    height: 1080
    color: "#f6efe3"

    CartaMenu {
        id: menu
        x: 40
        y: 40
        width: 760
        height: 620
        title: "Today's menu"
        spacing: 10
        hSpacing: 6
        nameFont.pixelSize: 38
        detailsFont.pixelSize: 26
        priceFont.pixelSize: 42
        titleFont.pixelSize: 79
        model: [{details: "Homemade sauce, fresh basil", name: "Chef's pasta", price: "12.50"}, {details: "Tomatoes, olives and feta", name: "Garden salad", price: "9.00"}, {details: "Slow-cooked, with bread", name: "Pumpkin soup", price: "7.50"}, {details: "", name: "Cherry cake", price: "5.00"}]
    }

    Carousel {
        x: 40
        y: 680
        width: 760
        height: 360
        showTime: 2500
        timePerChanged: 600
        model: [{img: "images/pasta.jpg", name: "Chef's pasta", price: "$12"}, {img: "images/salad.jpg", name: "Garden salad", price: "$9"}, {img: "images/soup.jpg", name: "Pumpkin soup", price: "$7"}, {img: "images/cake.jpg", name: "Cherry cake", price: "$5"}]
    }

    Item {
        id: cards
        x: 860
        y: 40
        width: 1020
        height: 1000
        MenuItem1 {
            id: card1
            x: 0
            y: 0
            width: 500
            height: 400
            image: "images/pasta.jpg"
            name: "Chef's pasta"
            about: "Homemade sauce, fresh basil"
        }
        MenuItem3 {
            id: card2
            x: 540
            y: 40
            width: 460
            height: 340
            image: "images/salad.jpg"
            name: "LUNCH"
            number: "2"
            calories: "320"
        }
        MenuItem4 {
            id: card3
            x: 40
            y: 470
            width: 420
            height: 420
            image: "images/soup.jpg"
            name: "Pumpkin soup"
        }
        MenuItem2 {
            x: 560
            y: 470
            width: 420
            height: 460
            image: "images/cake.jpg"
            name: "Cherry cake"
        }
    }

    // Empty slides that only walk the highlight across the cards.
    Slideshow {
        width: 1
        height: 1
        color: "transparent"
        Slide { duration: 4000; targetItem: card1 }
        Slide { duration: 4000; targetItem: card2 }
        Slide { duration: 4000; targetItem: card3 }
    }
}
